# Thin wrapper around CMake and CTest.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build/release
ASAN_BUILD ?= build/asan
EXAMPLE_DIR ?= /tmp/turnconv-example

.PHONY: all build test sanitize example clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Builds everything and runs every test.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTURNCONV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Converts the bundled example report in a scratch directory.
example: build
	rm -rf $(EXAMPLE_DIR) && mkdir -p $(EXAMPLE_DIR)
	cp examples/turn1.rep $(EXAMPLE_DIR)/
	cd $(EXAMPLE_DIR) && echo 200 | $(CURDIR)/$(BUILD)/turnconv turn1.rep
	@echo "The converted report and the map file are in $(EXAMPLE_DIR):"
	@ls -l $(EXAMPLE_DIR)

clean:
	rm -rf build
