# Thin wrapper around CMake for the common commands.
BUILD      ?= build
ASAN_BUILD ?= build-asan
PREFIX     ?= /usr/local
DESTDIR    ?=
JOBS       ?= $(shell nproc)

.PHONY: all build test unit-test asan-test demo fuzz fuzz-smoke valgrind bench install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Every unit and end-to-end test, the same suite under ASan + UBSan, a few
# seconds of each fuzz target, and the binary's runs under valgrind.
test: unit-test asan-test fuzz-smoke valgrind

unit-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan-test:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZELVANE_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Converts the bundled sample FileBase in a scratch directory.
demo:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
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

# The whole run against its system-call floor; results in bench/results.csv.
bench: build
	scripts/bench.sh $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(BUILD)-static $(ASAN_BUILD) build-fuzz
