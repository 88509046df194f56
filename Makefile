# The two commands that do everything on a fresh machine:
#   make demo   install, build, install the plug-ins for this user, render the demo
#   make test   install, build and run every test
.PHONY: all deps build test test-unit test-tsan demo install-plugins bench bench-ir clean

BUILD_DIR ?= build
export BUILD_DIR

all: build

deps:
	scripts/install-deps.sh

build: deps
	scripts/build.sh

test: build
	scripts/run-tests.sh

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
