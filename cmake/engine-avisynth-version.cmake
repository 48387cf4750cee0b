# Included at the end of AviSynth+'s project() calls when the engine is cross-built with MinGW. The project
# adds its version resource only for Visual Studio, yet a decoder's host and the manager tell AviSynth+ from
# classic AviSynth by that resource's product name ("AviSynth+ 3.7.5 (i386)"): without it the MinGW build
# passes for the classic frame server, and the manager neither names it "avs+" nor asks for Prefetch.
include_guard(GLOBAL)
if(WIN32 AND NOT MSVC)
  enable_language(RC)
  function(zir_avisynth_version_resource)
    if(TARGET AvsCore)
      set(rc "${CMAKE_SOURCE_DIR}/avs_core/core/avisynth.rc")
      target_sources(AvsCore PRIVATE "${rc}")
      # The version header is generated beside the core's objects; a source tree without .git is a release
      # tarball, which names the version without a revision.
      set_source_files_properties("${rc}" DIRECTORY "${CMAKE_SOURCE_DIR}/avs_core" PROPERTIES
        COMPILE_DEFINITIONS RELEASE_TARBALL
        COMPILE_OPTIONS "-I${CMAKE_BINARY_DIR}/avs_core;-c;1252")
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL zir_avisynth_version_resource)
endif()
