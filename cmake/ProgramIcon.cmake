# The program's icon, drawn once as a vector image (resources/zamblix.svg), and
# again on the 16-pixel grid for that size alone, where a scaled drawing goes
# soft; rendered with rsvg-convert at each size the desktops ask for.
set(QUINTEREL_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/zamblix.svg)
set(QUINTEREL_ICON_SVG_16 ${PROJECT_SOURCE_DIR}/resources/zamblix-16.svg)
set(QUINTEREL_ICON_SIZES 16 24 32 48 256)
# Windows also shows 20, 40 and 64 pixels: the small icon and the 32-pixel one
# at 125 % and 200 %, which it would otherwise scale from another size.
set(QUINTEREL_WINDOWS_ICON_SIZES 16 20 24 32 40 48 64 256)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Sets out_var to the PNGs, one a size (the sizes given, else
# QUINTEREL_ICON_SIZES), as <dir>/<size>x<size>/<name>.png.
function(quinterel_render_icons dir name out_var)
  set(sizes ${ARGN})
  if(NOT sizes)
    set(sizes ${QUINTEREL_ICON_SIZES})
  endif()
  set(pngs)
  foreach(size ${sizes})
    set(png ${dir}/${size}x${size}/${name}.png)
    set(svg ${QUINTEREL_ICON_SVG})
    if(size EQUAL 16)
      set(svg ${QUINTEREL_ICON_SVG_16})
    endif()
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/${size}x${size}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS ${svg})
    list(APPEND pngs ${png})
  endforeach()
  set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()
