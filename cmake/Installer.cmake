# The Windows installer (NSIS): the program folder laid out by `dist`, with the executable's version and icon.
find_program(ZIR_MAKENSIS makensis)
get_filename_component(_beside_dist "${ZIR_DIST}" DIRECTORY)
set(ZIR_INSTALLER "${_beside_dist}/ZIR-${ZIR_FILE_VERSION}-setup.exe")
string(TIMESTAMP _year "%Y")
string(REGEX MATCH "^[0-9]+\\.[0-9]+" ZIR_VERSION_MAJOR_MINOR "${ZIR_FILE_VERSION}")
if(ZIR_MAKENSIS)
  set(_files "${CMAKE_CURRENT_BINARY_DIR}/installer")
  add_custom_target(installer
    # The uninstaller removes exactly what was installed, so files the user added to the program folder stay.
    COMMAND ${CMAKE_COMMAND} -DDIST=${ZIR_DIST} -DOUT=${_files} -P "${CMAKE_SOURCE_DIR}/cmake/InstallerFiles.cmake"
    COMMAND ${ZIR_MAKENSIS} -V2 -INPUTCHARSET UTF8
      "-DVERSION=${ZIR_FILE_VERSION}" "-DYEAR=${_year}" "-DSETTINGS_VERSION=${ZIR_VERSION_MAJOR_MINOR}"
      "-DDIST=${ZIR_DIST}" "-DFILES=${_files}" "-DICON=${CMAKE_SOURCE_DIR}/src/main/icons/myiconzir.ico"
      "-DOUTFILE=${ZIR_INSTALLER}" "${CMAKE_SOURCE_DIR}/installer/ZIR.nsi"
    DEPENDS dist "${CMAKE_SOURCE_DIR}/installer/ZIR.nsi"
    COMMENT "Writing the installer ${ZIR_INSTALLER}"
    VERBATIM)
else()
  add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -E echo "makensis not found: ./zir package installs NSIS"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
