# The private Wine loader folder that runs the 32-bit Windows programs: wine32-loader in the build
# folder (build/win32/wine32-loader).
#
# This machine's kernel cannot execute 32-bit code, but qemu-i386 runs Debian's 32-bit Wine loader
# (wine32:i386) once a preloaded library has reserved Wine's address ranges (wine32-preload.c). 64-bit
# Wine processes (wineboot, the services) start 32-bit ones through the loader found beside their own
# executable, so the folder holds a copy of wine64, the `wine` script that runs a copy of the 32-bit
# loader under qemu, and links to Wine's library and data folders where the loaders look for them
# (../x86_64-linux-gnu/wine, ../i386-linux-gnu/wine and ../../share/wine from lib/wine). A prefix
# initialised through lib/wine/wine64 gets its 32-bit system in syswow64 (scripts/with-wine.sh does
# that whenever the folder exists).
#
# Sets LUMIDAL_WINE32_LOADER to the folder's `wine` script.
set(LUMIDAL_WINE32_LOADER_DIR "${CMAKE_BINARY_DIR}/wine32-loader")
set(bin "${LUMIDAL_WINE32_LOADER_DIR}/lib/wine")
set(LUMIDAL_WINE32_LOADER "${bin}/wine")

find_program(LUMIDAL_HOST_CC gcc REQUIRED)
set(sources "${CMAKE_SOURCE_DIR}/cmake/wine32-preload.c" "${CMAKE_SOURCE_DIR}/cmake/wine32-loader.sh")
add_custom_command(
  OUTPUT "${bin}/wine32-preload.so" "${bin}/wine" "${bin}/wine64" "${bin}/wine-i386"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${bin}" "${LUMIDAL_WINE32_LOADER_DIR}/lib/x86_64-linux-gnu"
          "${LUMIDAL_WINE32_LOADER_DIR}/lib/i386-linux-gnu" "${LUMIDAL_WINE32_LOADER_DIR}/share"
  COMMAND "${LUMIDAL_HOST_CC}" -m32 -shared -fPIC -O2 -Wall -Wextra -o "${bin}/wine32-preload.so"
          "${CMAKE_SOURCE_DIR}/cmake/wine32-preload.c" -ldl
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/cmake/wine32-loader.sh" "${bin}/wine"
  # Copies, not links: Wine takes its folder from the real path of its executable.
  COMMAND "${CMAKE_COMMAND}" -E copy "${LUMIDAL_WINE64}" "${bin}/wine64"
  COMMAND "${CMAKE_COMMAND}" -E copy /usr/lib/wine/wine "${bin}/wine-i386"
  COMMAND "${CMAKE_COMMAND}" -E create_symlink /usr/lib/x86_64-linux-gnu/wine
          "${LUMIDAL_WINE32_LOADER_DIR}/lib/x86_64-linux-gnu/wine"
  COMMAND "${CMAKE_COMMAND}" -E create_symlink /usr/lib/i386-linux-gnu/wine
          "${LUMIDAL_WINE32_LOADER_DIR}/lib/i386-linux-gnu/wine"
  COMMAND "${CMAKE_COMMAND}" -E create_symlink /usr/share/wine "${LUMIDAL_WINE32_LOADER_DIR}/share/wine"
  DEPENDS ${sources} "${LUMIDAL_WINE64}" /usr/lib/wine/wine
  COMMENT "Making the 32-bit Wine loader folder ${LUMIDAL_WINE32_LOADER_DIR}"
  VERBATIM)
add_custom_target(wine32_loader ALL DEPENDS "${bin}/wine32-preload.so" "${bin}/wine")
