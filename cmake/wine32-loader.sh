#!/bin/sh
# The 32-bit Wine loader of the private loader folder (cmake/Wine32Loader.cmake): Debian's 32-bit
# loader, copied beside this script as wine-i386, run through qemu-i386 (this machine's kernel
# cannot execute 32-bit code) with wine32-preload.so preloaded to reserve Wine's address ranges.
#
# Wine starts another process through the loader in the folder of its own executable (qemu gives
# the guest program's real path as /proc/self/exe), named as it was started itself (argv[0], set
# with -0) or that name with "64" added. So a 32-bit process of this folder starts 32-bit programs
# through this script and 64-bit ones through the wine64 beside it, whose 32-bit programs come
# back here. WINELOADERNOEXEC=1: the loader runs at once instead of first executing itself again
# to be preloaded.
here=$(dirname "$(readlink -f "$0")")
export WINELOADERNOEXEC=1
exec /usr/bin/qemu-i386 -0 "$here/wine" -E LD_PRELOAD="$here/wine32-preload.so" "$here/wine-i386" "$@"
