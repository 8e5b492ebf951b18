# The build-time tools (the form stream compiler, the icon maker, the zone table's writer) run on the build machine. A cross
# build makes them with the host compiler in a nested build of tools/host.
include(ExternalProject)
set(LUMIDAL_HOST_TOOLS_DIR "${CMAKE_BINARY_DIR}/host-tools")
ExternalProject_Add(host_tools
  SOURCE_DIR "${CMAKE_SOURCE_DIR}/tools/host"
  BINARY_DIR "${LUMIDAL_HOST_TOOLS_DIR}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${LUMIDAL_HOST_TOOLS_DIR}/formc" "${LUMIDAL_HOST_TOOLS_DIR}/icongen" "${LUMIDAL_HOST_TOOLS_DIR}/zonegen"
)
