# The commands of the README. Each one installs what is missing, configures and builds.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
RELEASE_DIR ?= build-release
BUILD_TYPE ?= Debug
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all bootstrap configure build run demo test bench fuzz format clean asan tsan package

all: build

bootstrap:
	@scripts/bootstrap.sh

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target Tessary_Standalone
	$(BUILD_DIR)/Tessary

demo: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target Tessary_Standalone
	$(BUILD_DIR)/Tessary --demo

test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j $(JOBS) --timeout 600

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
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(RELEASE_DIR)

# Test suites under the sanitizers (each in its own build folder, with clang).
SANITIZE_TESTS ?= .
asan: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_BUILD_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
	    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
	@cmake --build build-asan -j $(JOBS) --target tessary_core_tests tessary_app_tests
	cd build-asan && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j $(JOBS) -R "$(SANITIZE_TESTS)"

tsan: bootstrap
	@CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_BUILD_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
	    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" > /dev/null
	@cmake --build build-tsan -j $(JOBS) --target tessary_core_tests tessary_app_tests
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" xvfb-run -a -s "-screen 0 1920x1080x24" \
	    ctest --output-on-failure -j $(JOBS) -R "$(SANITIZE_TESTS)"
