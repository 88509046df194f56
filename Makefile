# The two commands that do everything on a fresh machine:
#   make demo   install, build what the demo needs, install the plug-ins for this user, render the demo
#   make test   install, build and run every test
.PHONY: all deps build windows windows-installer arm64 deps-arm64 bench-arm64 package-arm64 test test-unit test-tsan sanitize soak demo install-plugins python install-python bench-python package package-deb bench bench-ir fuzz clean

BUILD_DIR ?= build
export BUILD_DIR

all: build

deps:
	scripts/install-deps.sh

build: deps
	scripts/build.sh

# The tests include the Windows build's, under wine, and the aarch64 build's, under qemu.
test: build windows arm64
	scripts/run-tests.sh

# The Windows x86-64 VST3 (with its presets) and Standalone, cross-built in build-windows/.
windows: deps
	scripts/build-windows.sh

# The Windows installer: dist/TEV-R-<version>-win64-setup.exe.
windows-installer: windows
	scripts/package-windows.sh

# The Linux aarch64 (Debian 12 arm64) plug-ins, Standalone, tevr-render and Python module,
# cross-built in build-arm64/ with Debian's cross toolchain and :arm64 packages.
arm64: deps deps-arm64
	scripts/build-arm64.sh

deps-arm64:
	scripts/install-deps.sh --arm64

# Instructions per host sample on aarch64, counted under qemu (signal, silence, decaying tail).
bench-arm64: arm64
	scripts/bench-arm64.sh

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-fuzz/); make test runs it too.
sanitize: deps
	scripts/run-sanitize.sh

# The soak test for as long as asked: make soak SOAK_SECONDS=3600
SOAK_SECONDS ?= 600
soak: deps
	SOAK_SECONDS=$(SOAK_SECONDS) scripts/run-soak.sh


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

# The installable packages, into dist/. Each package's own target joins PACKAGE_TARGETS.
SHIPPED_TARGETS = $(PLUGIN_TARGETS) TEVR_Standalone tevr-render tevr_python
PACKAGE_TARGETS = package-deb windows-installer package-arm64

package: $(PACKAGE_TARGETS)

# tev-r_<version>_<arch>.deb from the Release build (scripts/package-deb.sh).
package-deb: deps
	scripts/build.sh $(SHIPPED_TARGETS)
	scripts/package-deb.sh

# For the boards: tev-r_<version>_arm64.deb and the aarch64 LV2 bundle as an archive
# (tev-r-lv2_<version>_arm64.tar.gz), from build-arm64/.
package-arm64: arm64
	BUILD_DIR=build-arm64 scripts/package-deb.sh --arch arm64
	BUILD_DIR=build-arm64 scripts/package-lv2-bundle.sh --arch arm64

bench: deps
	scripts/bench.sh

bench-ir: deps
	scripts/bench-ir.sh

# Every fuzz target with a seeds folder, each for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=3600).
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= $(sort $(notdir $(wildcard tests/fuzz/seeds/*)))

fuzz: deps
	@for target in $(FUZZ_TARGETS); do scripts/run-fuzz.sh $$target $(FUZZ_SECONDS) || exit 1; done

clean:
	rm -rf build build-*
