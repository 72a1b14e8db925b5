# Two commands for a fresh Debian machine: `make run` and `make test`.
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ASAN_DIR   := build/asan
REL_DIR    := build/release
BENCH_DIR  := build/bench
FUZZ_DIR   := build/fuzz
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 30
ARGS       ?=
# Rebuilds of unchanged sources come from ccache when it is installed.
LAUNCHER   := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# A new build folder is generated for Ninja, which starts no helper process per step as make's generated
# files do (about 1,500 of them in the test build's content rules and compiles); a folder made before
# keeps its generator.
GENERATOR   = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja))

.PHONY: deps test run bench fuzz build-test build-release clean

deps:
	@scripts/install-deps.sh

# The sanitized test build compiles with clang: under both sanitizers it compiles a source in about half
# the time GCC takes, and its checks also catch an enum given a value outside its range. The release build
# stays with GCC, so both compilers build the code without a warning. A test folder configured for
# another compiler is made again (its generator is chosen when the recipe runs, after that check).
TEST_COMPILER := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

build-test: deps
	@if [ -f $(ASAN_DIR)/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' $(ASAN_DIR)/CMakeCache.txt; then \
		echo "$(ASAN_DIR) was configured for another compiler: made again"; rm -rf $(ASAN_DIR); fi
	cmake -S . -B $(ASAN_DIR) $$([ -f $(ASAN_DIR)/CMakeCache.txt ] || ! command -v ninja >/dev/null || echo -G Ninja) \
		-DCMAKE_BUILD_TYPE=Debug -DVEXHOLD_SANITIZE=ON $(TEST_COMPILER) $(LAUNCHER)
	cmake --build $(ASAN_DIR) -j $(JOBS)

test: build-test
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

build-release: deps
	cmake -S . -B $(REL_DIR) $(call GENERATOR,$(REL_DIR)) -DCMAKE_BUILD_TYPE=Release $(LAUNCHER)
	cmake --build $(REL_DIR) -j $(JOBS) --target vexhold

run: build-release
	$(REL_DIR)/vexhold $(ARGS)

bench: deps
	cmake -S . -B $(BENCH_DIR) $(call GENERATOR,$(BENCH_DIR)) -DCMAKE_BUILD_TYPE=Release -DVEXHOLD_TESTS=OFF -DVEXHOLD_BENCH=ON $(LAUNCHER)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*; do case "$$b" in */sprites_*) continue;; esac; \
		if [ -x "$$b" ] && [ -f "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; done
	@echo "== sprite scene: ours / hand-written GL ES 2 loop"
	@bench/sprites_ratio.sh $(BENCH_DIR)/bench

# Every fuzz target (fuzz/README.md), built with clang and libFuzzer, runs FUZZ_SECONDS on its seeds.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) $(call GENERATOR,$(FUZZ_DIR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DVEXHOLD_FUZZ=ON -DVEXHOLD_TESTS=OFF $(LAUNCHER)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build
