# Install rules for Linux and other Unix systems: the engine, its data files, and the plugin file
# and logo through which xboard lists the engine. Folders are relative to the install prefix.
#
# The installer `install` edits WinBoard's settings and is not installed: under that name on the
# PATH it would hide the system's own install command.

set(TARN_INSTALL_ENGINE_DIR games CACHE STRING "Folder of the installed engine (games or bin)")
set(TARN_INSTALL_DATA_DIR share/games/tarnchess)

install(TARGETS tarnplay RUNTIME DESTINATION ${TARN_INSTALL_ENGINE_DIR})
install(FILES data/tarn.ini data/points01.dat data/open01.dat DESTINATION ${TARN_INSTALL_DATA_DIR})
install(FILES packaging/tarnchess.png DESTINATION share/games/plugins/logos)

# The plugin file names the installed paths, so it is written when the prefix is known: at install
# time (`cmake --install --prefix` may change it). The paths are the prefix's, without DESTDIR,
# since a staged tree is run from the prefix once it is unpacked there.
install(CODE "
  set(tarn_engine_dir \"${TARN_INSTALL_ENGINE_DIR}\")
  set(tarn_data_dir \"${TARN_INSTALL_DATA_DIR}\")
  set(tarn_plugin \"${CMAKE_CURRENT_BINARY_DIR}/tarnchess.eng\")
")
install(CODE [[
  # A relative prefix is taken from the folder cmake --install runs in, as the files are.
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE tarn_prefix)
  cmake_path(ABSOLUTE_PATH tarn_engine_dir BASE_DIRECTORY "${tarn_prefix}" NORMALIZE)
  cmake_path(ABSOLUTE_PATH tarn_data_dir BASE_DIRECTORY "${tarn_prefix}" NORMALIZE)
  # The engine reads its files from its working directory. xboard turns "cd DIR;COMMAND" into
  # COMMAND -fd DIR; it quotes COMMAND when it holds a blank but not DIR, so a DIR with a blank
  # is written in quotes.
  if(tarn_data_dir MATCHES " ")
    set(tarn_data_dir "\"${tarn_data_dir}\"")
  endif()
  file(WRITE "${tarn_plugin}" "plugin spec 0.0\ncd ${tarn_data_dir};${tarn_engine_dir}/tarnplay\nchess\n")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/games/plugins/xboard" TYPE FILE
       FILES "${tarn_plugin}")
]])
