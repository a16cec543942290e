# The program's icon at every size the window and the hicolor theme use, made
# at build time on the build machine (also when cross-compiling): the 32 x 32
# picture is roots.xpm itself, the window's base icon; every other size is
# drawn from roots.svg, the same design on the same grid.
#
# roots_make_icons(DIR dir SVG file XPM file PREFIX name)
# Writes <dir>/<size>/<name>.png for each size of ROOTS_ICON_SIZES and sets
# ROOTS_ICON_PNGS (one file per size, in that order) in the caller's scope.
set(ROOTS_ICON_SIZES 16 24 32 48 64 128 256)

function(roots_make_icons)
  cmake_parse_arguments(ARG "" "DIR;SVG;XPM;PREFIX" "" ${ARGN})
  find_program(ROOTS_RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(ROOTS_IMAGEMAGICK_CONVERT convert REQUIRED)
  set(pngs)
  foreach(size IN LISTS ROOTS_ICON_SIZES)
    set(png ${ARG_DIR}/${size}/${ARG_PREFIX}.png)
    if(size EQUAL 32)
      # No time chunks, so that the file depends only on the picture.
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_DIR}/${size}
        COMMAND ${ROOTS_IMAGEMAGICK_CONVERT} ${ARG_XPM} -strip -define png:exclude-chunks=date,time PNG32:${png}
        DEPENDS ${ARG_XPM}
        COMMENT "Icon ${size} x ${size} from roots.xpm"
        VERBATIM)
    else()
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_DIR}/${size}
        COMMAND ${ROOTS_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${ARG_SVG}
        DEPENDS ${ARG_SVG}
        COMMENT "Icon ${size} x ${size} from roots.svg"
        VERBATIM)
    endif()
    list(APPEND pngs ${png})
  endforeach()
  set(ROOTS_ICON_PNGS ${pngs} PARENT_SCOPE)
endfunction()
