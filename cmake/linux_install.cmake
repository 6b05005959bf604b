# Install rules for Linux and other Unix systems: the engine, its data files, the plugin file and
# logo through which xboard lists the engine, the manual page, and the copyright and changelog.
# Folders are relative to the install prefix. The Debian package (cmake/debian_package.cmake) is
# built from these same rules.
#
# The installer `install` edits WinBoard's settings and is not installed: under that name on the
# PATH it would hide the system's own install command.

set(TARN_INSTALL_ENGINE_DIR games CACHE STRING "Folder of the installed engine (games or bin)")
set(TARN_INSTALL_DATA_DIR share/games/tarnchess)

install(TARGETS tarnplay RUNTIME DESTINATION ${TARN_INSTALL_ENGINE_DIR})
install(FILES data/tarn.ini data/points01.dat data/open01.dat data/eval01.dat
        DESTINATION ${TARN_INSTALL_DATA_DIR})
# xboard looks for an engine's logo under the engine's command name, without its folder.
install(FILES packaging/tarnchess.png DESTINATION share/games/plugins/logos RENAME tarnplay.png)

# The manual page and the changelog are installed compressed, as Debian keeps them. gzip -n leaves
# out the file's name and time, so that the same sources give the same bytes.
find_program(TARN_GZIP gzip REQUIRED)
set(tarn_compressed)
foreach(source packaging/tarnplay.6 packaging/debian/changelog)
  cmake_path(GET source FILENAME name)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
                     COMMAND ${TARN_GZIP} -9nf ${copy}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND tarn_compressed ${copy}.gz)
endforeach()
add_custom_target(tarn_compressed_docs ALL DEPENDS ${tarn_compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/tarnplay.6.gz DESTINATION share/man/man6)
install(FILES packaging/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz
        DESTINATION share/doc/tarnchess)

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
  set(tarn_engine "${tarn_engine_dir}/tarnplay")
  # The plugin's second line is "cd DIR;COMMAND". xboard copies COMMAND into its engine list and
  # adds "-fd DIR"; an entry that starts with a quoted name and "-fcp" is listed under that name.
  # xboard starts the engine by splitting its command at every blank outside double quotes, so a
  # path with a blank keeps its double quotes, and these stand inside single quotes to survive the
  # reading of the list (a path that holds a quote of its own cannot be written so). DIR is read
  # as one value: a blank in it needs double quotes only.
  if(tarn_engine MATCHES " ")
    set(tarn_engine "'\"${tarn_engine}\"'")
  endif()
  if(tarn_data_dir MATCHES " ")
    set(tarn_data_dir "\"${tarn_data_dir}\"")
  endif()
  file(WRITE "${tarn_plugin}"
       "plugin spec 0.0\ncd ${tarn_data_dir};\"Tarn's Chess\" -fcp ${tarn_engine}\nchess\n")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/games/plugins/xboard" TYPE FILE
       FILES "${tarn_plugin}")
]])
