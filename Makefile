# Thin wrapper around CMake and CTest. Every target installs the Debian
# packages it needs first when they are missing (tools/install-deps).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build/release
ASAN_BUILD ?= build/asan
EXAMPLE_DIR ?= /tmp/turnconv-example
# More configure options for every build, for instance -DTURNCONV_WERROR=ON.
CMAKE_FLAGS ?=
DEPS = tools/install-deps

.PHONY: all build program test sanitize example clean web deb dist

all: build

# The program alone: no GoogleTest needed.
program:
	$(DEPS) program
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target turnconv

# The program and the tests.
build:
	$(DEPS) test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Builds everything and runs every test.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(DEPS) test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTURNCONV_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Converts turn one of the example game in a scratch directory; the galaxy
# size that a game's first run asks for is typed from examples/galaxy-size.txt.
example: program
	rm -rf $(EXAMPLE_DIR) && mkdir -p $(EXAMPLE_DIR)
	cp examples/turn1.rep $(EXAMPLE_DIR)/
	cd $(EXAMPLE_DIR) && $(abspath $(BUILD))/turnconv turn1.rep <$(CURDIR)/examples/galaxy-size.txt
	@echo
	@echo "Turn one of the example game is converted in $(EXAMPLE_DIR):"
	@cd $(EXAMPLE_DIR) && for f in *; do [ "$$f" = turn1.rep ] || echo "  $(EXAMPLE_DIR)/$$f"; done
	@echo "Expected results: examples/expected/turn1/"

clean:
	rm -rf build dist

# The page: one HTML file, $(WEB_BUILD)/turnconv.html, that converts reports
# in the browser (packages emscripten and node-acorn; Debian's emscripten
# finds acorn through NODE_PATH).
WEB_BUILD ?= build/web
web:
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(WEB_CMAKE_ARGS)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page: $(abspath $(WEB_BUILD))/turnconv.html"

# Windows: turnconv.exe cross-compiled with mingw-w64, its tests run under
# Wine (packages g++-mingw-w64-x86-64-posix, wine64, wine, googletest).
WINDOWS_BUILD ?= build/windows
WINE ?= /usr/lib/wine/wine64
# The prefix's start-ups go through the same wrapper as the tests' Wine.
WINE_LAYOUT = cmake/toolchains/wine-fixed-layout
WINESERVER ?= wineserver
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wineprefix WINEDEBUG=-all \
  WINEDLLOVERRIDES='mscoree,mshtml='

.PHONY: windows test-windows package-windows

windows:
	$(DEPS) windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The prefix's first start runs to its end, then the Wine server is started
# for the tests, detached from the test runner's pipes, and the prefix's
# services once (see .ci/steps/30-windows.sh).
test-windows: windows
	-$(WINE_ENV) $(WINESERVER) -k </dev/null >/dev/null 2>&1
	$(WINE_ENV) $(WINE_LAYOUT) $(WINE) wineboot -i </dev/null >/dev/null 2>&1
	$(WINE_ENV) $(WINESERVER) -w
	$(WINE_ENV) $(WINESERVER) -p </dev/null >/dev/null
	$(WINE_ENV) $(WINE_LAYOUT) $(WINE) wineboot </dev/null >/dev/null 2>&1
	$(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS); \
	  status=$$?; $(WINE_ENV) $(WINESERVER) -k </dev/null >/dev/null 2>&1; exit $$status

# The release ZIP: turnconv.exe, the README and the manual page as text.
package-windows: windows
	cd $(WINDOWS_BUILD) && cpack -G ZIP

# Fuzzing: the libFuzzer target (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) on whole conversions in memory. An open-ended
# session on FUZZ_JOBS cores; stop it with Ctrl-C. New inputs gather in
# $(FUZZ_BUILD)/corpus-work, findings in $(FUZZ_BUILD)/artifacts; add
# FUZZ_ARGS=-max_total_time=SECONDS to bound it. Every build with tests
# replays fuzz/corpus once (the fuzz_corpus_replay test).
FUZZ_BUILD ?= build/fuzz
FUZZ_JOBS ?= $(JOBS)
FUZZ_ARGS ?=

.PHONY: fuzz bench

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTURNCONV_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target turnconv_fuzzer
	mkdir -p $(FUZZ_BUILD)/corpus-work $(FUZZ_BUILD)/artifacts
	cd $(FUZZ_BUILD) && ./turnconv_fuzzer -fork=$(FUZZ_JOBS) -ignore_crashes=1 \
	  -max_len=40000 -timeout=10 -rss_limit_mb=2048 \
	  -dict=$(CURDIR)/fuzz/conversion.dict -artifact_prefix=artifacts/ \
	  $(FUZZ_ARGS) corpus-work $(CURDIR)/fuzz/corpus

# Times turnconv on generated reports of growing size against the one-pass
# baseline mawk '{ n += NF } END { print n }' (package mawk); see
# bench/RESULTS.md.
bench: build
	python3 bench/run_bench.py --binary $(BUILD)/turnconv

# The Debian package, built as Debian builds one: the compiler and linker
# flags from dpkg-buildflags (hardening included) and no flags of the build
# type's own; the C and C++ libraries linked as shared libraries, which
# Debian updates for every program at once; no tests. cpack strips the
# binary. The package lands in $(DEB_BUILD)/, lintian checks it.
DEB_BUILD ?= build/deb
deb:
	$(DEPS) package
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
	  -DTURNCONV_STATIC=OFF $(CMAKE_FLAGS)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/turnconv_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error,warning $(DEB_BUILD)/turnconv_*.deb

# Everything that a release hands out, in dist/: the Debian package, the
# Windows ZIP and the page, and SHA256SUMS over the three. Needs mingw-w64
# and emscripten besides (see windows and web); runs no test, so run
# .ci/run on the same commit first.
DIST ?= dist
# The version that project() in CMakeLists.txt gives: the Windows build
# directory may still hold the ZIP of an older one.
VERSION := $(shell sed -n 's/^project.turnconv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist: deb package-windows web
	rm -rf $(DIST) && mkdir -p $(DIST)
	cp $(DEB_BUILD)/turnconv_$(VERSION)-*.deb $(DIST)/
	cp $(WINDOWS_BUILD)/turnconv-$(VERSION)-win64.zip $(DIST)/
	cp $(WEB_BUILD)/turnconv.html $(DIST)/turnconv-$(VERSION).html
	cd $(DIST) && sha256sum -- * >SHA256SUMS
	@echo "The release files: $(abspath $(DIST))/"; cat $(DIST)/SHA256SUMS
