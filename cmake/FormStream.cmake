# lumidal_form_stream(<form.lfm> <out.bin> [CPP <out.cpp> SYMBOL <symbol>] [IMAGES <png...>])
#
# Compiles a form's text into its binary stream with formc at build time: the native build's own
# formc, or the host-tools formc of a cross build. IMAGES are the PNGs the form refers to, so that
# a changed image rebuilds the stream.
function(lumidal_form_stream source output)
  cmake_parse_arguments(F "" "CPP;SYMBOL" "IMAGES" ${ARGN})
  lumidal_build_tool(formc formc formc_target)
  set(outputs "${output}")
  set(args "${source}" "${output}")
  if(F_CPP)
    list(APPEND outputs "${F_CPP}")
    list(APPEND args --cpp "${F_CPP}" "${F_SYMBOL}")
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND "${formc}" ${args}
    DEPENDS "${source}" ${F_IMAGES} ${formc_target}
    COMMENT "Compiling form ${source}"
    VERBATIM)
endfunction()
