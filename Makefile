# Thin aliases of the build configurations in CMakePresets.json (see
# `cmake --list-presets`): each target configures its preset, builds it and
# runs its tests. Our builds turn warnings into errors; the package build
# and a plain cmake build do not.
PREFIX  ?= /usr/local
DESTDIR ?=
JOBS    ?= $(shell nproc)
# The build that install and uninstall take their files from.
BUILD   ?= build
# Who signs the packages and their changelog (empty: the project's default).
MAINTAINER ?=
VERSION := $(shell sed -n 's/^project.zelvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Every time stamp in the packages: the last commit's, so that two builds of
# one commit give the same bytes (out of a source tarball: its files' time).
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
export SOURCE_DATE_EPOCH

# $(call configure,PRESET[,OPTIONS]) and $(call compile,PRESET): a build of the preset, quietly configured.
configure = cmake --preset $(1) $(2) >/dev/null
compile = $(call configure,$(1),$(2)) && cmake --build --preset $(1) -j $(JOBS)
# $(call check,PRESET,LOG): its tests; the whole log is kept as LOG for the
# list of skipped tests at the end of make test.
check = status=0; ctest --preset $(1) -j $(JOBS) || status=$$?; \
	cp $(3)/Testing/Temporary/LastTest.log $(3)/Testing/$(2).log; exit $$status

.PHONY: all build test unit-test asan-test valgrind fuzz fuzz-smoke compile-check demo bench bench-results \
	coverage package reproducible-package dist install uninstall lint clean

all: build

build:
	$(call compile,dev)

# Every unit and end-to-end test (the valgrind runs among them), the same
# suite under ASan + UBSan, a few seconds of each fuzz target; then every
# test that was skipped, with its reason.
test: unit-test asan-test fuzz-smoke
	@cmake -P cmake/skipped_tests.cmake build/Testing/unit-test.log build-asan/Testing/asan-test.log \
		build-fuzz/Testing/fuzz-smoke.log

unit-test: build
	@$(call check,dev,unit-test,build)

asan-test:
	$(call compile,asan)
	@$(call check,asan,asan-test,build-asan)

# The end-to-end runs of the binary under valgrind's memcheck alone.
valgrind: build
	@$(call check,valgrind,valgrind,build)

# Each fuzz target for a minute (fuzz) or a few seconds (fuzz-smoke, part of
# make test, skipped without clang).
fuzz:
	$(call compile,fuzz)
	@$(call check,fuzz,fuzz,build-fuzz)

fuzz-smoke:
	@if command -v clang++ >/dev/null; then \
		$(call compile,fuzz) >/dev/null && $(call check,fuzz-smoke,fuzz-smoke,build-fuzz); \
	else \
		echo "fuzz-smoke: SKIPPED: needs clang++, which is not installed (scripts/install-deps.sh test)"; \
		mkdir -p build-fuzz/Testing; echo "fuzz-smoke: needs clang++, which is not installed" >build-fuzz/Testing/fuzz-smoke.log; \
	fi

# Release with g++ and with clang++, warnings as errors, compiled only.
compile-check:
	$(call compile,release-gcc) >/dev/null
	$(call compile,release-clang) >/dev/null
	@echo "compile-check: the Release builds with g++ and clang++ compiled"

# Converts the bundled sample FileBase in a scratch directory.
demo:
	$(call configure,dev) && cmake --build --preset dev -j $(JOBS) --target zelvane
	@scripts/demo.sh build

# The whole run against its system-call floor, the static runtime and the
# micro benchmarks: some 15 minutes. Results in build-bench/bench/results.*;
# only bench-results copies them over the committed bench/results.*.
bench:
	@echo "bench: takes some 15 minutes (BENCH_SIZES and BENCH_REPEATS choose fewer runs)"
	$(call compile,bench)
	$(call compile,static)
	scripts/bench.sh build-bench
	cmake --build build-bench --target terminal-bytes   # the bytes a run sends to its terminal

bench-results:
	cp build-bench/bench/results.csv build-bench/bench/results.svg build-bench/bench/results-extras.csv bench/

# Line and branch coverage of every file of src/ over the whole suite.
coverage:
	$(call compile,coverage)
	scripts/coverage.sh build-coverage

# The .deb and .tar.gz in build-package, built with Debian's flags (every
# hardening feature) and checked with lintian. Under umask 022 whatever the
# caller's: CPack gives the directories it makes the umask's permissions.
package:
	@command -v dpkg-buildflags >/dev/null || { echo "package: needs dpkg-buildflags (Debian package dpkg-dev)" >&2; exit 1; }
	umask 022 && eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" && \
		$(call compile,package,$(if $(MAINTAINER),-DZELVANE_MAINTAINER="$(MAINTAINER)"))
	rm -f build-package/*.deb build-package/*.tar.gz
	umask 022 && cd build-package && cpack
	@if command -v lintian >/dev/null; then \
		lintian --fail-on error,warning --display-info -- build-package/*.deb && echo "package: lintian reports no error and no warning"; \
	else echo "package: lintian is not installed (Debian package lintian): the .deb is not checked" >&2; fi

# Builds the packages of the last commit twice, each from a clean copy of
# its files, the second under a restrictive umask, and compares them byte
# for byte.
reproducible-package:
	rm -rf build-reproducible
	for copy in one two; do \
		[ $$copy = one ] || umask 077; \
		mkdir -p build-reproducible/$$copy && git archive HEAD | tar -x -C build-reproducible/$$copy && \
		$(MAKE) -C build-reproducible/$$copy package JOBS=$(JOBS) SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) \
			>build-reproducible/$$copy.log 2>&1 || { cat build-reproducible/$$copy.log; exit 1; }; \
	done
	cd build-reproducible && sha256sum one/build-package/*.deb one/build-package/*.tar.gz \
		two/build-package/*.deb two/build-package/*.tar.gz
	cd build-reproducible/one/build-package && for file in *.deb *.tar.gz; do \
		cmp -- $$file ../../two/build-package/$$file || exit 1; done
	@echo "reproducible-package: both builds gave the same packages"

# The source tarball: the files of the last commit.
dist:
	mkdir -p build-dist
	git archive --format=tar.gz --prefix=zelvane-$(VERSION)/ -o build-dist/zelvane-$(VERSION).tar.gz HEAD
	@echo "dist: build-dist/zelvane-$(VERSION).tar.gz"

# Installs what make built (never builds: run make first, as yourself).
install:
	DESTDIR="$(DESTDIR)" scripts/install.sh install $(BUILD) "$(PREFIX)"

# Removes what install put under the same DESTDIR and PREFIX.
uninstall:
	DESTDIR="$(DESTDIR)" scripts/install.sh uninstall $(BUILD) "$(PREFIX)"

lint:
	shellcheck -x scripts/*.sh .ci/run

clean:
	rm -rf build build-*
