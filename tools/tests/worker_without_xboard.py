"""Loaded into a Dask worker by the cluster tests (dask worker --preload FILE): the worker finds
no xboard, as on a machine without the package."""

import shutil

_which = getattr(shutil.which, "unpatched", shutil.which)  # the worker may load this file twice


def which_but_xboard(name, *arguments, **options):
    return None if name == "xboard" else _which(name, *arguments, **options)


which_but_xboard.unpatched = _which
shutil.which = which_but_xboard
