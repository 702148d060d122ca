# Short aliases of the workflow presets in CMakePresets.json, which hold the
# whole build (`cmake --list-presets=all`): `make unit-test` is
# `cmake --workflow --preset dev` (its steps, with JOBS), and so on. Our builds turn warnings into
# errors; the package build and a plain cmake build do not.
PREFIX  ?= /usr/local
DESTDIR ?=
JOBS    ?= $(shell nproc)
# The build that install takes its files from.
BUILD   ?= build
# Who signs the packages and their changelog (empty: the project's default).
MAINTAINER ?=
# The presets build with every core (Ninja) and test with 16 jobs; JOBS
# narrows or widens both (a test preset's jobs outweigh CTEST_PARALLEL_LEVEL,
# so the parts with tests pass it to ctest themselves).
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)
export DESTDIR
# make test V=1: every line of every part, not only progress, failures and skips.
export V
MAKEFLAGS += --no-print-directory
workflow = cmake --workflow --preset
# A workflow of configure, build and test, its tests with JOBS jobs:
# $(call tested,CONFIGURE,TEST).
tested = cmake --preset $(1) >/dev/null && cmake --build --preset $(1) && ctest --preset $(2) --parallel $(JOBS)

.PHONY: all build test unit-test asan-test valgrind fuzz fuzz-smoke compile-check demo bench bench-results \
	coverage package reproducible-package dist install uninstall lint clean

all: build
build:
	cmake --preset dev >/dev/null && cmake --build --preset dev
# The plain tests, the ASan + UBSan tests and the fuzz smoke, then what was skipped.
test:
	@cmake -P cmake/test_all.cmake
unit-test:
	$(call tested,dev,dev)
asan-test:
	$(call tested,asan,asan)
valgrind: build
	ctest --preset valgrind --parallel $(JOBS)
fuzz:
	$(call tested,fuzz,fuzz)
fuzz-smoke:
	$(call tested,fuzz,fuzz-smoke)
compile-check:
	$(workflow) release-gcc >/dev/null && $(workflow) release-clang >/dev/null
	@echo "compile-check: the Release builds with g++ and clang++ compiled"
demo:
	$(workflow) demo
bench:
	$(workflow) bench
bench-results:
	cmake -E copy build-bench/bench/results.csv build-bench/bench/results.svg build-bench/bench/results-extras.csv bench/
coverage:
	$(workflow) coverage
package:
	$(if $(MAINTAINER),cmake --preset package -DZELVANE_MAINTAINER="$(MAINTAINER)" >/dev/null &&) $(workflow) package
reproducible-package:
	cmake -P cmake/reproducible_package.cmake
dist:
	cmake --preset dev >/dev/null && cmake --build --preset dev --target dist
# PREFIX and BUILD reach the scripts through the environment, byte for byte:
# a blank, a quote or a backslash in them stays what it is.
install uninstall: export ZELVANE_PREFIX = $(PREFIX)
install: export ZELVANE_BUILD = $(BUILD)
install:
	cmake -DBUILD="$$ZELVANE_BUILD" -DPREFIX="$$ZELVANE_PREFIX" -P cmake/install_step.cmake
uninstall:
	cmake -DPREFIX="$$ZELVANE_PREFIX" -P cmake/uninstall.cmake
lint:
	shellcheck -x scripts/*.sh bench/*.sh .ci/run
clean:
	rm -rf build build-*
