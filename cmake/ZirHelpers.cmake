# Each subsystem folder names its files with these; the targets exist before the folders are added.
#   zir_core_sources(a.cpp b.cpp)      portable rules, built natively and for Windows
#   zir_win32_sources(win32/x.cpp)     Win32 adapters, built only for Windows
#   zir_unit_tests(tests/a_test.cpp)   GoogleTest cases, built only natively

function(zir_core_sources)
  foreach(f ${ARGN})
    target_sources(zircore PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
endfunction()

function(zir_win32_sources)
  if(ZIR_WINDOWS)
    foreach(f ${ARGN})
      target_sources(zirwin PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
  endif()
endfunction()

function(zir_unit_tests)
  if(NOT ZIR_WINDOWS)
    foreach(f ${ARGN})
      target_sources(zir_unit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
  endif()
endfunction()

# Test equipment (Windows tree only): after each build the program is copied to testbin\ beside the
# program folder, where the end-to-end tests start it.
function(zir_copy_to_testbin target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZIR_DIST}/../testbin
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${ZIR_DIST}/../testbin/${target}.exe
    VERBATIM)
endfunction()
