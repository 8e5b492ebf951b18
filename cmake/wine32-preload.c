/* wine32-preload.c: the address-space reservations that Wine's preloader makes, for Debian's 32-bit
 * Wine loader running under qemu-i386.
 *
 * Debian ships no wine-preloader. That program's job is to reserve the address ranges that Windows
 * programs expect to own before anything else is mapped there, and to hand the reservations to the
 * loader through the loader's exported variable `wine_main_preload_info`; Wine then places its
 * images, heaps and stacks inside them. This library does the same job from a constructor: the
 * `wine` script of the loader folder preloads it into the 32-bit loader (qemu-i386 -E LD_PRELOAD=),
 * so it runs after ld.so has mapped the loader and libc but before the loader's main() maps
 * ntdll.so and everything after it.
 *
 * It must reserve first: qemu 7.2 treats Wine's own MAP_FIXED_NOREPLACE requests as hints, so
 * without reservations qemu's mappings fill the gap below 0x7ffe0000 and Wine's requests for fixed
 * addresses come back elsewhere.
 *
 * The reserved ranges (those of Wine's preloader for i386, without the low 1 MiB that only DOS
 * programs use):
 *   0x00110000-0x68000000  programs' images (an .exe at 0x400000), DLLs, heaps and stacks
 *   0x7f000000-0x82000000  the top of the 2 GiB user space: the shared user data page at
 *                          0x7ffe0000, top-down allocations, and the start of what lies above
 * Whatever part of them is already mapped (ld.so, libc, this library and the stack: qemu puts them
 * in the low range) is left alone; only the free parts are reserved and published, and Wine treats
 * the rest as ordinary Unix mappings.
 *
 * Built by cmake/Wine32Loader.cmake:
 *   gcc -m32 -shared -fPIC -O2 -o wine32-preload.so wine32-preload.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>

/* One reservation, as the loader reads them: a list ended by an entry of size 0. */
struct preload_info {
  void *addr;
  size_t size;
};

static const struct {
  uintptr_t start, end;
} kRanges[] = {
    {0x00110000, 0x68000000},
    {0x7f000000, 0x82000000},
};

enum { kMaxAreas = 64, kMaxMappings = 512 };

static struct preload_info gAreas[kMaxAreas + 1]; /* the last entry stays {0, 0} */
static int gAreaCount;

/* The process's mappings when the constructor runs, in address order as /proc/self/maps lists
 * them (under qemu: the guest's mappings). */
static struct {
  uintptr_t start, end;
} gMapped[kMaxMappings];
static int gMappedCount;

static void ReadMappings(void) {
  FILE *maps = fopen("/proc/self/maps", "r");
  char line[512];
  unsigned long long start, end;
  if (!maps) return;
  while (gMappedCount < kMaxMappings && fgets(line, sizeof line, maps)) {
    if (sscanf(line, "%llx-%llx", &start, &end) != 2) continue;
    gMapped[gMappedCount].start = (uintptr_t)start;
    gMapped[gMappedCount].end = end > UINTPTR_MAX ? UINTPTR_MAX : (uintptr_t)end;
    gMappedCount++;
  }
  fclose(maps);
}

/* Maps [start, end) inaccessible, so that nothing else lands there, and records it for Wine. */
static void Reserve(uintptr_t start, uintptr_t end) {
  void *area;
  if (start >= end) return;
  if (gAreaCount == kMaxAreas) {
    fprintf(stderr, "wine32-preload: more than %d free areas; %#lx-%#lx left unreserved\n", kMaxAreas,
            (unsigned long)start, (unsigned long)end);
    return;
  }
  area = mmap((void *)start, end - start, PROT_NONE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
              -1, 0);
  if (area == MAP_FAILED) {
    fprintf(stderr, "wine32-preload: cannot reserve %#lx-%#lx\n", (unsigned long)start, (unsigned long)end);
    return;
  }
  gAreas[gAreaCount].addr = area;
  gAreas[gAreaCount].size = end - start;
  gAreaCount++;
}

/* Reserves the parts of [start, end) that no mapping covers. */
static void ReserveFreeParts(uintptr_t start, uintptr_t end) {
  uintptr_t next = start; /* everything below is mapped or reserved */
  int i;
  for (i = 0; i < gMappedCount && next < end; i++) {
    if (gMapped[i].end <= next) continue;
    if (gMapped[i].start >= end) break;
    Reserve(next, gMapped[i].start > next ? gMapped[i].start : next);
    next = gMapped[i].end;
  }
  Reserve(next, end);
}

__attribute__((constructor)) static void ReserveForWine(void) {
  /* The loader's variable is a pointer to the list; the preloaded program may be something else. */
  struct preload_info **published = dlsym(RTLD_DEFAULT, "wine_main_preload_info");
  size_t i;
  if (published) {
    ReadMappings();
    for (i = 0; i < sizeof kRanges / sizeof kRanges[0]; i++) ReserveFreeParts(kRanges[i].start, kRanges[i].end);
    *published = gAreas;
  }
  /* The programs Wine starts from here inherit the environment: a 64-bit one would have its
   * loader complain about a 32-bit library, and a 32-bit one gets it again from the `wine` script. */
  unsetenv("LD_PRELOAD");
}
