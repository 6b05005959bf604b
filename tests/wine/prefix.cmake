# STEP create: makes the Wine prefix PREFIX afresh (ends a server left running on it, removes it
# and lets wineboot create it again). STEP stop: ends the prefix's server and the programs in it.
execute_process(COMMAND ${WINESERVER} --kill OUTPUT_QUIET ERROR_QUIET)
if(STEP STREQUAL "create")
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0 OR NOT EXISTS ${PREFIX}/system.reg)
    message(FATAL_ERROR "wineboot could not create the Wine prefix ${PREFIX} (status ${result})")
  endif()
endif()
