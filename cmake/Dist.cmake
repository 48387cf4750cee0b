# Lays out the complete program folder: the executable and everything shipped beside it.
set(ZIR_DIST_DIRS Resources/Settings Resources/Profiles Resources/Avisynth ProfileCfg ProfileCfgAll Language ExtCmd
    Utilities Plugins)
set(_mk)
foreach(d ${ZIR_DIST_DIRS})
  list(APPEND _mk COMMAND ${CMAKE_COMMAND} -E make_directory "${ZIR_DIST}/${d}")
endforeach()
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${ZIR_DIST}"
  ${_mk}
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/data" "${ZIR_DIST}"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:ZIRMgr>" "${ZIR_DIST}/ZIRMgr.exe"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:zirgen>" "${ZIR_DIST}/Utilities/zirgen.exe"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:zirassist>" "${ZIR_DIST}/zirassist.dll"
  DEPENDS ZIRMgr zirgen zirassist
  COMMENT "Laying out the program folder in ${ZIR_DIST}"
  VERBATIM)
