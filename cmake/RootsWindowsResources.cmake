# roots_windows_resources(<target> NAME <name> DESCRIPTION <text>)
# Gives a Windows program its version information (product name, version,
# description, the copyright line of LICENSE) and its application manifest
# (src/win32/roots.manifest.in).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE roots_license)
if(NOT roots_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE: no copyright line")
endif()
set(ROOTS_COPYRIGHT "Copyright (c) ${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

function(roots_windows_resources target)
  cmake_parse_arguments(ARG "" "NAME;DESCRIPTION" "" ${ARGN})
  set(ROOTS_RC_NAME ${ARG_NAME})
  set(ROOTS_RC_FILE ${ARG_NAME}.exe)
  set(ROOTS_RC_DESCRIPTION ${ARG_DESCRIPTION})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(ROOTS_MANIFEST ${dir}/${ARG_NAME}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/src/win32/roots.manifest.in ${ROOTS_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/src/win32/version.rc.in ${dir}/version.rc @ONLY)
  set_source_files_properties(${dir}/version.rc PROPERTIES OBJECT_DEPENDS ${ROOTS_MANIFEST})
  target_sources(${target} PRIVATE ${dir}/version.rc)
endfunction()
