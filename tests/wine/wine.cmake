# Windows programs cross-built here run under Wine, all in one prefix inside the build folder. The
# fixture test wine.create makes that prefix afresh at the start of every test run, and
# wine.stop ends its server after the last test; tarn_under_wine() gives a test the prefix.
find_program(TARN_WINE wine)
find_program(TARN_WINESERVER wineserver)
if(NOT TARN_WINE OR NOT TARN_WINESERVER)
  message(STATUS "Wine not found: the Windows programs' tests are left out")
  set(TARN_WINE "")
  return()
endif()

set(TARN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# No debug output on standard error, and no offers to install the .NET or browser runtimes.
set(TARN_WINE_ENVIRONMENT
    WINEPREFIX=${TARN_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)

foreach(step create stop)
  add_test(NAME wine.${step}
           COMMAND ${CMAKE_COMMAND} -DSTEP=${step} -DWINE=${TARN_WINE} -DWINESERVER=${TARN_WINESERVER}
                   -DPREFIX=${TARN_WINE_PREFIX} -P ${CMAKE_CURRENT_LIST_DIR}/prefix.cmake)
endforeach()
set_tests_properties(wine.create PROPERTIES FIXTURES_SETUP wine TIMEOUT 300
                     ENVIRONMENT "${TARN_WINE_ENVIRONMENT}")
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine
                     ENVIRONMENT "${TARN_WINE_ENVIRONMENT}")

function(tarn_under_wine)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT "${TARN_WINE_ENVIRONMENT}")
endfunction()
