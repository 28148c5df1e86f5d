# The program's icon, drawn once as a vector image (resources/zamblix.svg) and
# rendered with rsvg-convert at each size the desktops ask for.
set(QUINTEREL_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/zamblix.svg)
set(QUINTEREL_ICON_SIZES 16 24 32 48 256)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Sets out_var to the PNGs, one a size, as <dir>/<size>x<size>/<name>.png.
function(quinterel_render_icons dir name out_var)
  set(pngs)
  foreach(size ${QUINTEREL_ICON_SIZES})
    set(png ${dir}/${size}x${size}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/${size}x${size}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${QUINTEREL_ICON_SVG}
      DEPENDS ${QUINTEREL_ICON_SVG})
    list(APPEND pngs ${png})
  endforeach()
  set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()
