# make run    set up, build, and start the launcher on its BeOS volume
# make build  build only (the packages must already be there)
# make test   set up, build, and run every test (also under the sanitizers)
# make package  the Debian package, build/tolvanek_VERSION_ARCH.deb
BUILD ?= build
# How many compilers run at once: CMake's own CMAKE_BUILD_PARALLEL_LEVEL
# when it is set, else one a processor.
JOBS ?= $(or $(CMAKE_BUILD_PARALLEL_LEVEL),$(shell nproc))
PREFIX ?= /usr/local

# The build's own makes are ours too: no "Entering directory" lines from them.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build run test package install uninstall clean

all: build

deps:
	@scripts/install-deps

# A plain build only builds; run and test set up the machine first.
define configure_and_build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)
endef

build:
	$(configure_and_build)

run: deps
	$(configure_and_build)
	@scripts/run-launcher $(BUILD)

test: deps
	@scripts/test

package: deps
	@JOBS=$(JOBS) scripts/build-package $(BUILD)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@scripts/uninstall $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan
