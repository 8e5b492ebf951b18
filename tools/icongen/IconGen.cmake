# icongen, the application icon maker: included by tools/BuildTools.cmake, so that the native build
# and the host-tools build of a cross build both have it.
add_executable(icongen
  "${LUMIDAL_ROOT}/tools/icongen/main.cpp"
  "${LUMIDAL_ROOT}/tools/icongen/IconArt.cpp"
  "${LUMIDAL_ROOT}/tools/icongen/IcoFile.cpp")
target_include_directories(icongen PRIVATE "${LUMIDAL_ROOT}")
target_link_libraries(icongen PRIVATE tool_png)
