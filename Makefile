# Entry points. `make play` and `make check` set up a fresh machine by themselves.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
TSAN_BUILD  ?= build-tsan
FUZZ_BUILD  ?= build-fuzz
# How long `make fuzz` runs each fuzz target (make check runs each for a few seconds).
FUZZ_SECONDS ?= 60
# Races `make soak` plays in one process.
SOAK_RACES  ?= 2000
JOBS        ?= $(shell nproc)
ARGS        ?=
# Extra cmake flags for $(BUILD), e.g. CMAKE_FLAGS=-DSD_PCH=OFF; a change reconfigures it.
CMAKE_FLAGS ?=
# The tests the thread-sanitizer build runs: everything that crosses threads.
TSAN_TESTS  ?= MainThread|Queue|Ads|Thread|Log

# Warnings are errors in every build made here.
BUILD_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSD_WERROR=ON $(CMAKE_FLAGS)
ASAN_FLAGS  = -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSD_WERROR=ON -DSD_SANITIZE=address -DSD_BENCH=OFF
TSAN_FLAGS  = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSD_WERROR=ON -DSD_SANITIZE=thread -DSD_BENCH=OFF
# The fuzz targets: clang 14 with libFuzzer; clang's own warnings are not errors there.
FUZZ_FLAGS  = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSD_FUZZ=ON -DSD_WERROR=OFF \
              -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14

.PHONY: deps configure build play check sim bench asan tsan fuzz fuzz-check soak format format-check levels-check \
        clean FORCE

deps:
	@bash scripts/install-deps.sh

# A build folder is configured again whenever its flags change: they are kept in a stamp file,
# rewritten only when they differ, that build.ninja depends on. The cache is started afresh so a
# flag taken out is really gone. $(1) is the folder, $(2) the flags.
define configured
$(1)/.cmake-flags: FORCE
	@mkdir -p $(1)
	@echo '$(2)' | cmp -s - $$@ || echo '$(2)' > $$@
$(1)/build.ninja: $(1)/.cmake-flags | deps
	rm -f $(1)/CMakeCache.txt
	cmake -S . -B $(1) $(2)
endef
$(eval $(call configured,$(BUILD),$(BUILD_FLAGS)))
$(eval $(call configured,$(ASAN_BUILD),$(ASAN_FLAGS)))
$(eval $(call configured,$(TSAN_BUILD),$(TSAN_FLAGS)))
$(eval $(call configured,$(FUZZ_BUILD),$(FUZZ_FLAGS)))

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/apps/stickdash $(ARGS)

check: build fuzz-check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A short run of each fuzz target from its committed seeds (tests/fuzz/corpus/).
fuzz-check: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) --no-tests=error -R '^Fuzz\.'

# Each fuzz target for FUZZ_SECONDS, growing its corpus in the build folder; the last figures of
# each run are printed at the end.
fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; for t in $(FUZZ_BUILD)/tests/fuzz/fuzz_*; do \
	  name=$${t##*/fuzz_}; mkdir -p $(FUZZ_BUILD)/tests/fuzz/corpus/$$name; \
	  echo "== $$name: $(FUZZ_SECONDS) s"; \
	  SD_AUDIO=silent $$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	    $(FUZZ_BUILD)/tests/fuzz/corpus/$$name tests/fuzz/corpus/$$name > $(FUZZ_BUILD)/fuzz-$$name.log 2>&1 \
	    || { tail -60 $(FUZZ_BUILD)/fuzz-$$name.log; exit 1; }; \
	done
	python3 tests/fuzz/recipe_fuzz.py --seconds $(FUZZ_SECONDS) > $(FUZZ_BUILD)/fuzz-recipe.log
	@for f in $(FUZZ_BUILD)/fuzz-*.log; do echo "== $$f"; grep -E '^(Done|recipe_fuzz)|DONE|stat::(number_of_executed_units|peak_rss_mb)' $$f; done

# Races back to back in one process, resident memory every 100 races: flat within noise.
soak: build
	$(BUILD)/apps/stickdash-soak --races $(SOAK_RACES)

sim: build
	$(BUILD)/apps/stickdash-sim $(ARGS)

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && "$$b" --benchmark_min_time=0.2; done

# Tests under address and undefined-behaviour sanitizers.
asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The thread-related tests under the thread sanitizer; a reported race fails the test.
tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target sd_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) --no-tests=error -R '$(TSAN_TESTS)'

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, listing the places, when a tracked C++ file is not formatted as .clang-format says.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Fails when a committed level scene differs from what its recipe generates.
levels-check: deps
	python3 tools/levelgen/levelgen.py --check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
