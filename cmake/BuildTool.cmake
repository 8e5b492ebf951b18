# lumidal_build_tool(<tool> <command-var> <depends-var>)
#
# A build-time tool (formc, icongen, zonegen) as a custom command runs it: the native build's own
# target, or in a cross build the program of the host-tools build (cmake/HostTools.cmake). Sets
# <command-var> to the program and <depends-var> to what the command depends on.
function(lumidal_build_tool tool commandVar dependsVar)
  if(WIN32)
    set(${commandVar} "${LUMIDAL_HOST_TOOLS_DIR}/${tool}" PARENT_SCOPE)
    set(${dependsVar} host_tools "${LUMIDAL_HOST_TOOLS_DIR}/${tool}" PARENT_SCOPE)
  else()
    set(${commandVar} "$<TARGET_FILE:${tool}>" PARENT_SCOPE)
    set(${dependsVar} ${tool} PARENT_SCOPE)
  endif()
endfunction()
