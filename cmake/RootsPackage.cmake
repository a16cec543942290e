# The Debian package: `cpack -G DEB` in a build directory writes
# roots_<version>_<arch>.deb with what `cmake --install` installs, under /usr.
# Its dependencies are the packages of the shared libraries the programs
# link (dpkg-shlibdeps), so only runtime libraries, never -dev packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME roots)
set(CPACK_PACKAGE_VENDOR "The Roots developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "solve a quadratic equation")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Roots developers <roots@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these at run time, so no library link names them: the Wayland
# platform (without it the window needs X11 or Xwayland) and Qt's own
# Russian texts (without them Qt's menus and shortcuts stay English).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_PACKAGE_DESCRIPTION [=[Roots solves a quadratic equation a·x² + b·x + c = 0 in a small window (in
Russian): three coefficient boxes, a calculate button, and a result area
showing the discriminant and the two roots, computed in extended precision
and shown with the decimal separator of the numeric locale.

The command-line program roots-cli runs the same calculation for scripts.]=])

include(CPack)
