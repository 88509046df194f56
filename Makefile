# The two commands that do everything on a fresh machine:
#   make demo   install, build, install the plug-ins for this user, render the demo
#   make test   install, build and run every test
.PHONY: all deps build test test-unit test-tsan sanitize soak demo install-plugins bench bench-ir clean

BUILD_DIR ?= build
export BUILD_DIR

all: build

deps:
	scripts/install-deps.sh

build: deps
	scripts/build.sh

test: build
	scripts/run-tests.sh

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-asan/); make test runs it too.
sanitize: deps
	scripts/run-sanitize.sh

# The soak test for as long as asked: make soak SOAK_SECONDS=3600
SOAK_SECONDS ?= 600
soak: deps
	SOAK_SECONDS=$(SOAK_SECONDS) scripts/run-soak.sh

demo: build
	scripts/demo.sh

install-plugins: build
	scripts/install-plugins.sh

bench: deps
	scripts/bench.sh

bench-ir: deps
	scripts/bench-ir.sh

clean:
	rm -rf build build-*
