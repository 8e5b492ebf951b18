# lumidal_app_icon(<target> <out.ico>)
#
# Draws the application icon from the clock's face and glass with icongen at build time (the
# native build's own icongen, or the host-tools one of a cross build), into <out.ico>, and adds
# <target>, which stands for it in target dependencies.
function(lumidal_app_icon target output)
  lumidal_build_tool(icongen icongen icongen_target)
  set(face "${PROJECT_SOURCE_DIR}/assets/face.png")
  set(glass "${PROJECT_SOURCE_DIR}/assets/glass.png")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${icongen}" "${face}" "${glass}" "${output}"
    DEPENDS "${face}" "${glass}" ${icongen_target}
    COMMENT "Drawing the application icon"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${output}")
endfunction()
