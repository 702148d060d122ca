# Thin wrapper around CMake for the common commands. Our own builds turn
# warnings into errors (ZELVANE_WERROR); a plain cmake build does not.
BUILD         ?= build
ASAN_BUILD    ?= build-asan
COVERAGE_BUILD ?= build-coverage
PACKAGE_BUILD ?= build-package
PREFIX        ?= /usr/local
DESTDIR       ?=
JOBS          ?= $(shell nproc)

CONFIGURE = cmake -S . -DZELVANE_WERROR=ON

.PHONY: all build test unit-test asan-test compile-check demo fuzz fuzz-smoke valgrind bench bench-results \
	coverage package install uninstall lint clean

all: build

build:
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Every unit and end-to-end test, the same suite under ASan + UBSan, a few
# seconds of each fuzz target, and the binary's runs under valgrind. ctest
# fails when it finds no test (no GoogleTest, say) rather than pass on none.
test: unit-test asan-test fuzz-smoke valgrind

unit-test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

asan-test:
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZELVANE_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Release with g++ and with clang++, warnings as errors, compiled only.
compile-check:
	scripts/compile-check.sh g++ clang++

# Converts the bundled sample FileBase in a scratch directory.
demo:
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target zelvane
	@scripts/demo.sh $(BUILD)

# Each fuzz target for a bounded time (fuzz), or a few seconds (fuzz-smoke).
fuzz:
	scripts/fuzz.sh long

fuzz-smoke:
	scripts/fuzz.sh smoke

# The end-to-end runs of the binary under valgrind's memcheck.
valgrind: build
	scripts/valgrind.sh $(BUILD)

# The whole run against its system-call floor; results in
# $(BUILD)/bench/results.*. Only bench-results copies them over the
# committed bench/results.*.
bench:
	$(CONFIGURE) -B $(BUILD) -DZELVANE_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	scripts/bench.sh $(BUILD)

# Line and branch coverage of every file of src/ over the whole suite.
coverage:
	scripts/coverage.sh $(COVERAGE_BUILD)

bench-results:
	cp $(BUILD)/bench/results.csv $(BUILD)/bench/results.svg $(BUILD)/bench/results-extras.csv bench/

# The .deb and .tar.gz in $(PACKAGE_BUILD), checked with lintian.
package:
	scripts/package.sh $(PACKAGE_BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what install put under the same DESTDIR and PREFIX.
uninstall: build
	DESTDIR="$(DESTDIR)" scripts/uninstall.sh $(BUILD) "$(PREFIX)"

lint:
	shellcheck -x scripts/*.sh .ci/run

clean:
	rm -rf $(BUILD) $(BUILD)-static $(ASAN_BUILD) $(COVERAGE_BUILD) $(PACKAGE_BUILD) build-fuzz build-check-*
