# The Debian package: `cpack -G DEB` in a build directory writes
# roots_<version>-<revision>_<arch>.deb with what `cmake --install` installs,
# under /usr. Its dependencies are the packages of the shared libraries the
# programs link (dpkg-shlibdeps), so only runtime libraries, never -dev
# packages. Two packages made from the same commit are identical to the byte.
#
# `cpack --config CPackSourceConfig.cmake` writes the source tarball
# roots-<version>.tar.xz: the files git tracks, under roots-<version>/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME roots)
set(CPACK_PACKAGE_VENDOR "The Roots developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "solve a quadratic equation")
set(CPACK_PACKAGE_HOMEPAGE_URL ${ROOTS_HOMEPAGE})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ROOTS_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ROOTS_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ROOTS_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these at run time, so no library link names them: the Wayland
# platform (without it the window needs X11 or Xwayland) and Qt's own
# Russian texts (without them Qt's menus and shortcuts stay English).
# roots-parallel runs GNU parallel.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, parallel")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_PACKAGE_DESCRIPTION [=[A small window (in Russian) solves a quadratic equation a·x² + b·x + c = 0:
three coefficient boxes, a calculate button, and a result area showing the
discriminant and the two roots, computed in extended precision and shown
with the decimal separator of the numeric locale.

The command-line program roots-cli runs the same calculation for scripts.]=])

# The architecture of the target, not of the build machine: the compiler's
# GNU triplet in Debian's terms.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE roots_triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
find_program(ROOTS_DPKG_ARCHITECTURE dpkg-architecture)
if(ROOTS_DPKG_ARCHITECTURE AND roots_triplet)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_CXX_COMPILER}
      ${ROOTS_DPKG_ARCHITECTURE} --host-type ${roots_triplet} --query DEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(WARNING "No Debian architecture for the target ${roots_triplet}; the package would say that of this machine")
endif()

# The source tarball.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME roots-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/")
set(CPACK_SOURCE_INSTALLED_DIRECTORIES "${PROJECT_BINARY_DIR}/source-tree;/")
set(CPACK_ROOTS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/RootsCPackOptions.cmake.in ${PROJECT_BINARY_DIR}/RootsCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/RootsCPackOptions.cmake)

include(CPack)
