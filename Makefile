# make test: install what is missing, build every target and run every test, stage by stage (each
#            stage even when one before it failed), and end with one line: N passed, M failed.
#            The stages (scripts/test-stages.py runs them): the layout check; native (the Linux
#            build and its unit tests); native-san (under the sanitizers); fuzz-check (the fuzz
#            targets over their corpora, then fuzzed briefly); win64 and win32 (the Windows builds
#            and their tests under wine64 and, through qemu-i386, 32-bit Wine); resources; dist-check
#            (the packages and their tests, the installer end to end); e2e-x11, e2e-wayland, e2e-desktops
#            (the native clock on the real desktop shells), e2e-wine64 and e2e-wine32 (the programs end
#            to end). Each is a target of its own: make e2e-x11.
# make test-fresh: make test as a newcomer's machine runs it: in a fresh Debian 12 root (scripts/
#            fresh-root.sh; root only), on the commit checked out. .ci/run runs it.
# make run:  build and start the native clock (GTK 3), installing only what that needs.
# make run-windows: build and start the Windows program under wine64.
# make dist: build both Windows programs, the installer, the portable archives, the Debian package
#            and their sums into build/native/dist.
# make fuzz: fuzz each reader for FUZZ_SECONDS (60 unless told).
# E2E=-k NAME (pytest's options) picks scenarios of the end-to-end stages: make e2e-x11 E2E="-k drag".
SHELL := /bin/bash
.PHONY: test test-fresh run run-windows dist deps format-check build-native native build-native-san native-san \
        fuzz-build fuzz-check fuzz build-win32 win32 build-win64 win64 resources dist-check e2e-x11 e2e-wayland \
        e2e-desktops e2e-wine64 e2e-wine32 clean

FUZZ_SECONDS ?= 60
# How long make test fuzzes each target.
FUZZ_CHECK_SECONDS := 15
# Where each stage leaves its tests' results (JUnit XML), which make test counts.
RESULTS := $(CURDIR)/build/test-results
junit = --output-junit $(RESULTS)/$@.xml
# Debian's Python, with the test packages install-deps.sh installs (not one on PATH that lacks them).
PYTEST := /usr/bin/python3 -m pytest
E2E ?=
e2e = $(PYTEST) $(addprefix tests/e2e/,$(1)) $(2) --junitxml=$(RESULTS)/$@.xml $(E2E)

test: deps
	@/usr/bin/python3 scripts/test-stages.py

test-fresh:
	@scripts/fresh-root.sh

deps:
	@scripts/install-deps.sh

# Every tracked C++ file laid out as .clang-format says.
format-check: deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror

build-native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native

native: build-native
	@mkdir -p $(RESULTS)
	ctest --preset native $(junit)

build-native-san: deps
	cmake --preset native-san >/dev/null
	cmake --build --preset native-san

native-san: build-native-san
	@mkdir -p $(RESULTS)
	ctest --preset native-san $(junit)

fuzz-build: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

# Every corpus once, then every target fuzzed briefly.
fuzz-check: fuzz-build
	@mkdir -p $(RESULTS)
	ctest --preset fuzz $(junit)
	scripts/fuzz.sh $(FUZZ_CHECK_SECONDS)

fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_SECONDS)

build-win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32

build-win64: deps
	cmake --preset win64 >/dev/null
	cmake --build --preset win64

# The 64-bit tests make the prefix afresh; the 32-bit ones use it (its 32-bit half) when it is there.
win64: build-win64
	@mkdir -p $(RESULTS)
	scripts/with-wine.sh --fresh-prefix ctest --preset win64 $(junit)

win32: build-win32
	@mkdir -p $(RESULTS)
	scripts/with-wine.sh ctest --preset win32 $(junit)

resources: build-native build-win32 build-win64
	@mkdir -p $(RESULTS)
	ctest --preset resources $(junit)

# The packaging steps live in the native build (packaging/) and take the two Windows programs
# (and the icon) from their builds, which make them first.
dist: deps
	for preset in win32 win64; do \
	  cmake --preset $$preset >/dev/null && cmake --build --preset $$preset --target lumidal || exit 1; \
	done
	cmake --preset native >/dev/null
	cmake --build --preset native --target dist

# What make dist makes, checked: the sums, the archives, the Debian package, and the installer end
# to end (over an installer of an earlier version, which previous_installer makes). Both suites run
# even when the first fails.
dist-check: dist build-win32 build-win64
	@mkdir -p $(RESULTS)
	cmake --build --preset native --target previous_installer
	status=0; \
	ctest --preset dist $(junit) || status=$$?; \
	$(PYTEST) tests/e2e/test_installer.py --junitxml=$(RESULTS)/$@-installer.xml $(E2E) || status=$$?; \
	exit $$status

e2e-x11: build-native
	@mkdir -p $(RESULTS)
	$(call e2e,test_native_x11.py test_races_x11.py)

e2e-wayland: build-native
	@mkdir -p $(RESULTS)
	$(call e2e,test_wayland.py test_races_wayland.py)

e2e-desktops: build-native
	@mkdir -p $(RESULTS)
	$(call e2e,test_desktops.py test_desktops_wayland.py)

e2e-wine64: build-native build-win64
	@mkdir -p $(RESULTS)
	$(call e2e,test_windows.py,--wine wine64)

e2e-wine32: build-native build-win32
	@mkdir -p $(RESULTS)
	$(call e2e,test_windows.py,--wine wine32)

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
