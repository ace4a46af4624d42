# make run   - installs what is missing, builds and starts Kestrane
# make test  - installs what is missing, builds and runs every test
# make bench - builds and runs the benchmarks: the renderers, posters, and the window as a user waits on it
# make package - builds a Debian package of the program
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= 2
# Paths below the checkout are hashed relative to it, and the build folder's own path is left
# out (with debug information on, ccache would hash it), so a second checkout reuses the cache.
# An object taken from the cache names in its debug information the folder it was compiled in.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Added to every configure here, the sanitizer build's included; CI passes
# -DCMAKE_COMPILE_WARNING_AS_ERROR=ON through it (see .ci/run).
EXTRA_CMAKE_FLAGS ?=
# The tests, benchmarks and tools: configured by the targets that need them, not by `make run`.
WITH_TESTS = -DKESTRANE_BUILD_TESTS=ON
# New build folders use Ninja, which starts a target's sources while the libraries it links to
# are still building; a folder configured earlier keeps the generator it has.
export CMAKE_GENERATOR ?= Ninja
# In a folder configured for make, cmake's make runs below this one; without this each of its
# levels prints its directories.
MAKEFLAGS += --no-print-directory

.PHONY: all deps test-deps package-deps configure build run test test-sanitize bench figures package clean

all: build

# What building and running need; the package and the tests each add their own tools.
deps:
	@scripts/install-deps run
package-deps:
	@scripts/install-deps package
test-deps:
	@scripts/install-deps test

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(EXTRA_CMAKE_FLAGS)

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(EXTRA_CMAKE_FLAGS)

# Everything: the program, the tests, the benchmarks and the tools. The build folder is
# configured for them once (or again when flags are given), not on every call.
build: test-deps
	@if [ -n "$(EXTRA_CMAKE_FLAGS)" ] || ! grep -qs '^KESTRANE_BUILD_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(EXTRA_CMAKE_FLAGS) $(WITH_TESTS); fi
	cmake --build $(BUILD) -j$(JOBS)

# Only the program and its display guard are built here (`make test` builds the rest). The
# program reads its theory page from the current directory, so it starts through the launcher
# of a staged install in the build tree, which runs it in the page's folder; nothing lands in
# the source tree.
STAGE = $(abspath $(BUILD))/stage
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target kestrane kestrane-display-guard kestrane-document-trial kestrane-render
	cmake --install $(BUILD) --prefix $(STAGE) >/dev/null
	$(STAGE)/bin/kestrane

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails. This
# build compiles every source file on its own, not in unity batches, so a file that leans on
# another's includes fails here.
test-sanitize: test-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_SANITIZE=ON -DKESTRANE_UNITY_BUILD=OFF $(EXTRA_CMAKE_FLAGS) $(WITH_TESTS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -E '_fuzz$$'

bench: build
	$(BUILD)/bench/kestrane_bench
	$(BUILD)/bench/kestrane_poster_bench
	$(BUILD)/bench/kestrane_window_bench

# A .deb in the build folder; its dependencies are read from the program's shared libraries.
package: package-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS) --target kestrane kestrane-display-guard kestrane-document-trial kestrane-render
	cd $(BUILD) && cpack -G DEB

figures: build
	$(BUILD)/tools/make_figures resources/figures

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
