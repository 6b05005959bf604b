# The Debian package, tarnchess_<version>_amd64.deb, built by
#   cmake --build build/release --target package
# It holds what the install rules in linux_install.cmake lay out, below /usr. The rules run with
# the prefix /usr and the package's staging folder as DESTDIR, so that the plugin file they write
# names /usr as a player's machine has it.

set(TARN_PACKAGE_MAINTAINER "The Tarn's Chess authors <maintainers@tarnchess.example>"
    CACHE STRING "Maintainer line of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnchess)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARN_PACKAGE_MAINTAINER})
# Depends is read off the engine's binary by dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xboard)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact chess engine for xboard")
# CPack puts the summary before it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarn's Chess is a small chess engine. Its default search plays at roughly
1500 to 1700 on Stockfish's UCI_Elo scale; a far deeper full search is chosen
in its settings file. It has no board of its own: xboard starts it and plays
against it through the WinBoard/xboard engine protocol. It brings its own
opening book and a table of piece values per square.

The package installs the engine as /usr/games/tarnplay with a plugin file
through which xboard adds it to its engine list, under Engine, Load New 1st
Engine. It can also be named directly:
xboard -fcp tarnplay -fd /usr/share/games/tarnchess")

include(CPack)
