# Entry points. `make play` and `make check` set up a fresh machine by themselves.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
ARGS       ?=
CMAKE_FLAGS ?=

.PHONY: deps configure build play check sim bench asan format clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/apps/stickdash $(ARGS)

check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sim: build
	$(BUILD)/apps/stickdash-sim $(ARGS)

# Every benchmark program; the simulator's ends with the summary table.
bench: build
	@set -e; for b in $(BUILD)/bench/bench_*; do echo "== $$b"; "$$b" --benchmark_min_time=0.2; done

# Tests under address and undefined-behaviour sanitizers.
asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSD_SANITIZE=ON -DSD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
