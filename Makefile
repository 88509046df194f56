# The two commands that do everything on a fresh machine:
#   make demo   install what the build needs, build the plug-ins and the renderer, install the plug-ins for this user, render the demo
#   make test   install what the build and the tests need, build every tree, run every test
# Every tree is a preset of CMakePresets.json (release in build/, windows, arm64, sanitize, tsan, bench):
#   cmake --preset NAME && cmake --build --preset NAME && ctest --preset NAME
# These targets are short names for those steps; scripts/build.sh configures and builds a preset's tree.
.PHONY: all deps build windows windows-installer arm64 bench-arm64 package-arm64 test sanitize sanitize-build tsan tsan-build soak demo install-plugins python install-python bench-python package package-deb bench bench-ir fuzz golden-record clean

JOBS ?= $(shell nproc)
export JOBS
CTEST = ctest -j $(JOBS)

all: build

deps:
	scripts/install-deps.sh build

build: deps
	scripts/build.sh

# Every tree and every test: formatting, the release tree's suite, the Windows build against it
# under wine, the aarch64 build against it under qemu, the race test under ThreadSanitizer, the
# suite under ASan/UBSan, the renderer's fuzzer.
# Each tree's tests run as soon as it is built, so that a fault shows early.
test:
	scripts/install-deps.sh test
	scripts/check-format.sh
	scripts/build.sh
	ctest --preset release
	$(MAKE) windows
	ctest --preset windows
	$(MAKE) arm64
	ctest --preset arm64
	$(MAKE) tsan sanitize
	scripts/run-fuzz.sh tevr_fuzz_render $${FUZZ_RENDER_SECONDS:-60}

# The Windows x86-64 VST3 (with its presets) and Standalone, cross-built in build-windows/ with the
# libraries of scripts/build-windows-deps.sh, and the presets and snapshots of the release tree's tools.
windows:
	scripts/install-deps.sh build windows
	scripts/build.sh tevr-presets tevr-screenshots
	scripts/build-windows-deps.sh build-windows/deps/prefix
	PRESET=windows scripts/build.sh

# The Windows installer: dist/TEV-R-<version>-win64-setup.exe.
windows-installer: windows
	scripts/install-deps.sh package
	scripts/package-windows.sh

# The Linux aarch64 (Debian 12 arm64) plug-ins, Standalone, tevr-render and Python module,
# cross-built in build-arm64/ with Debian's cross toolchain and :arm64 packages. Without them, one
# line names them and how to install them.
arm64:
	scripts/install-deps.sh build
	scripts/install-deps.sh --check arm64
	PRESET=arm64 scripts/build.sh

# Instructions per host sample on aarch64, counted under qemu (signal, silence, decaying tail).
bench-arm64: arm64
	scripts/bench-arm64.sh

tsan-build sanitize-build:
	PRESET=$(@:-build=) scripts/build.sh

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-fuzz/).
sanitize: sanitize-build
	$(CTEST) --preset sanitize

# The race test under ThreadSanitizer (clang, build-tsan/).
tsan: tsan-build
	$(CTEST) --preset tsan

# The soak test for as long as asked: make soak SOAK_SECONDS=3600
SOAK_SECONDS ?= 600
soak: deps
	scripts/build.sh tevr_soak
	SOAK_SECONDS=$(SOAK_SECONDS) build/tests/soak/tevr_soak

# The demo builds only what it runs: the plug-ins, their preset files and the renderer.
PLUGIN_TARGETS = TEVR_VST3 TEVR_LV2 TEVR_VST3_Presets
DEMO_TARGETS = $(PLUGIN_TARGETS) tevr-render

demo: deps
	scripts/build.sh $(DEMO_TARGETS)
	scripts/demo.sh

install-plugins: deps
	scripts/build.sh $(PLUGIN_TARGETS)
	scripts/install-plugins.sh

# The Python package tevr: make python builds it into build/python (use it with
# PYTHONPATH=build/python /usr/bin/python3); make install-python installs it for this user.
python: deps
	scripts/build.sh tevr_python

install-python: python
	scripts/install-python.sh

# The Python call overhead and the sweep throughput (README, "Python").
bench-python: deps
	scripts/bench-python.sh

# The packages, into dist/, with dist/SHA256SUMS over all of them (checked once written). Each
# package's own target joins PACKAGE_TARGETS.
PACKAGE_TARGETS = package-deb windows-installer package-arm64

package: $(PACKAGE_TARGETS)
	scripts/checksums.sh dist

# tev-r_<version>_<arch>.deb and its -dbgsym, from the release tree (scripts/package-deb.sh).
package-deb: deps
	scripts/install-deps.sh package
	scripts/build.sh tevr_shipped
	scripts/package-deb.sh

# For the boards: tev-r_<version>_arm64.deb and the aarch64 LV2 bundle as an archive
# (tev-r-lv2_<version>_arm64.tar.gz), from build-arm64/.
package-arm64: arm64
	scripts/install-deps.sh package
	BUILD_DIR=build-arm64 scripts/package-deb.sh
	BUILD_DIR=build-arm64 scripts/package-lv2-bundle.sh --arch arm64

bench:
	scripts/install-deps.sh build bench
	scripts/bench.sh

bench-ir:
	scripts/install-deps.sh build bench
	scripts/bench-ir.sh

# The golden digests (tests/golden/digests.txt) written again from the release tree, with the
# entries that moved; tests/golden/README.md says when that is right and when it hides a fault.
golden-record: deps
	scripts/build.sh golden-record

# Every fuzz target with a seeds folder, each for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=3600).
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= $(sort $(notdir $(wildcard tests/fuzz/seeds/*)))

fuzz:
	scripts/install-deps.sh test
	@for target in $(FUZZ_TARGETS); do scripts/run-fuzz.sh $$target $(FUZZ_SECONDS) || exit 1; done

clean:
	rm -rf build build-*
