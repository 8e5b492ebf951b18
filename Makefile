# make test: install what is missing, build every target, run every test (native, under the
#            sanitizers, the fuzz targets over their corpora and briefly fuzzing, the 64-bit
#            Windows tests under wine64 and the 32-bit ones under 32-bit Wine through qemu-i386,
#            on a virtual display).
# make run:  build and start the native clock (GTK 3), installing only what that needs.
# make run-windows: build and start the Windows program under wine64.
# make dist: build both Windows programs, the installer, the portable archives, the Debian package
#            and their sums into build/native/dist.
# make fuzz: fuzz each reader for FUZZ_SECONDS (60 unless told).
SHELL := /bin/bash
.PHONY: test run run-windows dist deps format-check native native-san fuzz-build fuzz-check fuzz win32 win64 clean

FUZZ_SECONDS ?= 60
# How long make test fuzzes each target.
FUZZ_CHECK_SECONDS := 15

test: deps format-check native native-san fuzz-check win32 win64 dist
	ctest --preset resources
	cmake --build --preset native --target previous_installer
	ctest --preset dist
	scripts/with-wine.sh --fresh-prefix ctest --preset win64
	scripts/with-wine.sh ctest --preset win32

deps:
	@scripts/install-deps.sh

# Every tracked C++ file laid out as .clang-format says.
format-check: deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native
	ctest --preset native

native-san: deps
	cmake --preset native-san >/dev/null
	cmake --build --preset native-san
	ctest --preset native-san

fuzz-build: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

# Every corpus once, then every target fuzzed briefly.
fuzz-check: fuzz-build
	ctest --preset fuzz
	scripts/fuzz.sh $(FUZZ_CHECK_SECONDS)

fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_SECONDS)

win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32

win64: deps
	cmake --preset win64 >/dev/null
	cmake --build --preset win64

# The packaging steps live in the native build (packaging/) and take the two Windows programs
# (and the icon) from their builds, which make them first.
dist: deps
	for preset in win32 win64; do \
	  cmake --preset $$preset >/dev/null && cmake --build --preset $$preset --target lumidal || exit 1; \
	done
	cmake --preset native >/dev/null
	cmake --build --preset native --target dist

run:
	@scripts/install-deps.sh --run
	cmake --preset clock >/dev/null
	cmake --build --preset clock --target lumidal
	scripts/run-clock.sh build/clock/app/lumidal

run-windows: deps
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 --target lumidal
	scripts/run-windows-clock.sh

clean:
	rm -rf build
