# The Windows package, TarnChess-<version>-win64.zip, built by
#   cmake --build build/windows --target package
# It holds one folder with the engine, the installer, the four data files, README.txt and the
# licence, LICENSE.txt; the player copies them into WinBoard's folder and runs install.exe there once.

# The installer registers the engine in WinBoard's lists as "Tarn's Chess", and WinBoard runs an
# entry's text as a command line: so the engine's file must be named "Tarn's Chess.exe".
set_target_properties(tarnplay PROPERTIES OUTPUT_NAME "Tarn's Chess")

install(TARGETS tarnplay tarn_installer RUNTIME DESTINATION .)
install(FILES data/tarn.ini data/points01.dat data/open01.dat data/eval01.dat DESTINATION .)

# The player's README and the licence, with the CR LF line ends that Windows editors expect.
configure_file(packaging/windows/README.txt ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${CMAKE_CURRENT_BINARY_DIR}/package/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt
              ${CMAKE_CURRENT_BINARY_DIR}/package/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME TarnChess)
set(TARN_WINDOWS_PACKAGE TarnChess-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${TARN_WINDOWS_PACKAGE})
set(CPACK_STRIP_FILES ON)
include(CPack)
