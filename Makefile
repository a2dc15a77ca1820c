# The two commands a new machine needs: `make run` and `make test`. Both
# install what is missing, configure and build first: `make run` the
# program alone (toks, toks-cli and the toks-audio module, with the run
# group of scripts/install-deps), `make test` everything, with the tests.
# They share one build folder: a folder `make run` made first is configured
# without the tests, which `make test` turns on there, rebuilding nothing
# that is built already; a later `make run` keeps what is configured.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
INTEROP := tests/interop
PROGRAM_TARGETS := toks toks-cli toks-audio

.PHONY: all deps deps-run configure configure-run build program run test bench fuzz package \
        interop-deps windows windows-test clean

all: build

deps-run:
	scripts/install-deps

deps:
	scripts/install-deps --test

configure-run: deps-run
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	    echo cmake -S . -B $(BUILD) -DTOKS_BUILD_TESTS=OFF -DTOKS_BUILD_BENCH=OFF $(CMAKE_FLAGS); \
	    cmake -S . -B $(BUILD) -DTOKS_BUILD_TESTS=OFF -DTOKS_BUILD_BENCH=OFF $(CMAKE_FLAGS); \
	elif [ -n "$(CMAKE_FLAGS)" ]; then \
	    echo cmake -S . -B $(BUILD) $(CMAKE_FLAGS); \
	    cmake -S . -B $(BUILD) $(CMAKE_FLAGS); \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DTOKS_BUILD_TESTS=ON -DTOKS_BUILD_BENCH=ON $(CMAKE_FLAGS)

program: configure-run
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)

run: program
	$(BUILD)/shell/toks

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The independent Guitar Pro reader the tests check our files with.
interop-deps: deps
	@if [ ! -f $(INTEROP)/node_modules/.toks-stamp ] || \
	    [ $(INTEROP)/package-lock.json -nt $(INTEROP)/node_modules/.toks-stamp ]; then \
	    cd $(INTEROP) && npm ci --no-audit --no-fund --loglevel=error && \
	    touch node_modules/.toks-stamp; \
	fi

test: build interop-deps
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	scripts/run-benchmarks $(BUILD)

# The fuzz targets of tests/fuzz, built with clang, libFuzzer and the
# sanitizers in $(FUZZ_BUILD), each run for FUZZ_SECONDS. What they find
# stays in $(FUZZ_BUILD)/fuzz/corpus for the next run; an input that breaks
# something is kept as $(FUZZ_BUILD)/fuzz/NAME-crash-* and ends the run.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?= riff_line lines settings soundfont writers

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTOKS_BUILD_FUZZ=ON -DTOKS_BUILD_GUI=OFF -DTOKS_BUILD_TESTS=OFF -DTOKS_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	@for target in $(FUZZ_TARGETS); do \
	    echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
	    tests/fuzz/run-fuzz $(FUZZ_BUILD)/tests/fuzz/fuzz_$$target tests/fuzz $$target \
	        $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS) || exit 1; \
	done

# The Debian package $(BUILD)/toks_<version>_amd64.deb, compiled with
# Debian's hardening flags in $(BUILD)-deb so $(BUILD) keeps its own.
package:
	scripts/install-deps --package
	JOBS=$(JOBS) packaging/build-deb $(BUILD) $(BUILD)-deb

# The Windows build (MinGW-w64) in build-windows, and its tests run under
# Wine in a Wine prefix of its own.
WINDOWS_BUILD ?= build-windows

windows:
	scripts/build-windows $(WINDOWS_BUILD)

# The window's test compares its songs, and a render test its sound, with
# the Linux build's toks-cli. One Wine server is kept up for the whole run. A test
# program that Wine now and then fails to start (it ends in 0.01 s without a
# word) is started again, up to three times in all; a test that fails for
# itself fails every time.
windows-test: build windows interop-deps
	WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
	    TOKS_LINUX_CLI=$(abspath $(BUILD))/cli/toks-cli \
	    tests/windows/with-wineserver \
	    ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS) --repeat until-pass:3

clean:
	rm -rf $(BUILD) $(BUILD)-deb $(WINDOWS_BUILD) $(FUZZ_BUILD)
