# The build-time tools: the form stream compiler (with its parser as a library), the icon maker and
# the PNG reader they share, and the time zone table's writer. Included by the native build's tools/ and by the host-tools build
# of a cross build (tools/host); LUMIDAL_ROOT is the source root in both.
if(NOT DEFINED LUMIDAL_ROOT)
  set(LUMIDAL_ROOT "${PROJECT_SOURCE_DIR}")
endif()
add_library(tool_png STATIC "${LUMIDAL_ROOT}/tools/common/Png.cpp")
target_include_directories(tool_png PUBLIC "${LUMIDAL_ROOT}")
target_link_libraries(tool_png PUBLIC PkgConfig::LIBPNG)

# The form stream, where no build of forms/ has made it already (the host-tools build).
if(NOT TARGET form_stream)
  add_library(form_stream STATIC "${LUMIDAL_ROOT}/forms/FormStream.cpp")
  target_include_directories(form_stream PUBLIC "${LUMIDAL_ROOT}")
endif()

# The form text parser with the stream writer it feeds, for formc, its tests and its fuzzer.
add_library(form_text STATIC "${LUMIDAL_ROOT}/tools/formc/FormText.cpp")
target_link_libraries(form_text PUBLIC form_stream)

add_executable(formc "${LUMIDAL_ROOT}/tools/formc/main.cpp")
target_link_libraries(formc PRIVATE form_text tool_png)

include("${LUMIDAL_ROOT}/tools/icongen/IconGen.cmake")

# The table of time zones, from the time zone database's zones by country and ICU's copy of the
# CLDR Windows zone mapping.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
add_executable(zonegen "${LUMIDAL_ROOT}/tools/zonegen/main.cpp")
target_link_libraries(zonegen PRIVATE PkgConfig::ICU)
