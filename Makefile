# The commands of the README. Each one installs what is missing, configures and builds.
BUILD_DIR ?= build
# What a user runs (the app, the command line) is optimised; the tests keep a debug build with
# assertions.
RELEASE_DIR ?= build-release
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
BUILD_TYPE ?= Debug
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

export CCACHE_BASEDIR := $(CURDIR)

.PHONY: windows configure-windows test-windows package-windows all bootstrap configure configure-release build run demo cli test test-repeat soak crash-soak bench fuzz format clean asan tsan package

all: build

bootstrap:
	@scripts/bootstrap.sh

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

configure-release: bootstrap
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_BUILD_TESTS=OFF \
	    -DTESSARY_BUILD_BENCH=OFF > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure-release
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target Tessary_Standalone
	$(RELEASE_DIR)/Tessary

demo: configure-release
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target Tessary_Standalone
	$(RELEASE_DIR)/Tessary --demo

cli: configure-release
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target tessary-cli
	@echo "$(RELEASE_DIR)/tessary-cli"

# Window tests start a display of their own (tests/support/own-display.sh); nothing else needs one.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The whole suite N times under load, to show that it does not flake: make test-repeat N=10
N ?= 10
test-repeat: build
	scripts/test-repeat.sh $(N) $(BUILD_DIR)

# The seeded fault soak: make soak SOAK_SCENARIOS=5000 SOAK_SEED=7. Its last line is the summary;
# a failing scenario is printed with the seed that replays it.
SOAK_SCENARIOS ?= 1000
SOAK_SEED ?= 1
soak: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tessary_soak
	@$(BUILD_DIR)/tests/tessary_soak --scenarios $(SOAK_SCENARIOS) --seed $(SOAK_SEED)

# The crash soak: make crash-soak CRASH_SCENARIOS=2000 CRASH_SEED=7. Each scenario's operations run
# in a child process killed at a random message or file-system call; the program then starts again
# in a fresh one and the census is taken. Its last line is the summary.
CRASH_SCENARIOS ?= 200
CRASH_SEED ?= 1
crash-soak: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tessary_crash_soak
	@$(BUILD_DIR)/tests/tessary_crash_soak --scenarios $(CRASH_SCENARIOS) --seed $(CRASH_SEED)

bench: bootstrap
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	scripts/run-benchmarks.sh $(BENCH_DIR)

fuzz: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCH=OFF -DTESSARY_BUILD_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The Debian package, from an optimised build of the app and tessary-cli only.
package: bootstrap
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_BUILD_TESTS=OFF \
	    -DTESSARY_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target Tessary_Standalone tessary-cli tessary_cli_docs
	@cd $(RELEASE_DIR) && cpack -G DEB
	@ls $(RELEASE_DIR)/tessary_*.deb

format:
	find Source tests bench fuzz tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(BENCH_DIR) $(FUZZ_DIR)

# The whole suite under the sanitizers (each in its own build folder, with clang): every test
# target is built, so that the command-line, package and soak tests run there too.
SANITIZE_TESTS ?= .
asan: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_BUILD_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
	    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -R "$(SANITIZE_TESTS)"

tsan: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_BUILD_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
	    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" > /dev/null
	@cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j $(JOBS) -R "$(SANITIZE_TESTS)"

# Windows, cross-built with MinGW-w64 (cmake/mingw-w64-x86_64.cmake) into one optimised build
# folder that holds the programs and the test binaries, so that JUCE is compiled once for both.
# libpng, libjpeg-turbo and GoogleTest are cross-built once into WINDOWS_DEPS and kept there.
WINDOWS_DIR ?= build-windows
WINDOWS_DEPS ?= $(CURDIR)/.windows-deps

configure-windows:
	@scripts/bootstrap.sh windows
	@scripts/windows-deps.sh $(WINDOWS_DEPS)
	@cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	    -DTESSARY_WINDOWS_DEPS=$(WINDOWS_DEPS)/x86_64-w64-mingw32 \
	    -DJUCE_DIR=$$(dirname $$(ls /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake | head -n 1)) \
	    -DTESSARY_BUILD_BENCH=OFF > /dev/null

windows: configure-windows
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target Tessary_Standalone tessary-cli
	@ls $(WINDOWS_DIR)/Tessary.exe $(WINDOWS_DIR)/tessary-cli.exe

# The core tests, the command line's scenarios and the installer under wine, in a wine prefix of
# the build's own (made on first use). Window tests are not run under wine.
test-windows: configure-windows
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target tessary_core_tests tessary-cli with-environment Tessary_Standalone
	cd $(WINDOWS_DIR) && WINEPREFIX=$(CURDIR)/$(WINDOWS_DIR)/wine ctest --output-on-failure -j $(JOBS) --timeout 600

# The installer (NSIS) and the portable .zip, from the optimised Windows programs.
package-windows: windows
	@packaging/windows/make-packages.sh $(WINDOWS_DIR) $$(sed -n 's/^project(Tessary VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
