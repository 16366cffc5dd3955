# Entry points. `make play` and `make check` set up a fresh machine by themselves.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
TSAN_BUILD  ?= build-tsan
FUZZ_BUILD  ?= build-fuzz
# How long `make fuzz` runs each fuzz target (make check runs each for a few seconds).
FUZZ_SECONDS ?= 60
# How many times `make bench` measures each benchmark that does not say itself.
BENCH_REPETITIONS ?= 3
# Races `make soak` plays in one process.
SOAK_RACES  ?= 2000
# The web build: the site (what `make serve` serves) with its cmake folder inside, as a dot
# folder that is never served.
WEB_BUILD   ?= build-web
WEB_CMAKE    = $(WEB_BUILD)/.cmake
HOST        ?= 127.0.0.1
PORT        ?= 8080
JOBS        ?= $(shell nproc)
ARGS        ?=
# Extra cmake flags for $(BUILD), e.g. CMAKE_FLAGS=-DSD_PCH=OFF; a change reconfigures it.
CMAKE_FLAGS ?=
# The tests the thread-sanitizer build runs: everything that crosses threads.
TSAN_TESTS  ?= MainThread|Queue|Ads|Thread|Log

# Every build folder is configured from its preset in CMakePresets.json (dev, asan, tsan, fuzz,
# web, release, clang-tools), where its flags live; warnings are errors in every build made here but
# the release build. The web build is configured through emscripten's wrapper, which writes its
# temporary files to a folder of ours; emcc needs Debian's Node.js modules for optimised builds.
WEB_ENV     = NODE_PATH=/usr/share/nodejs TMPDIR=$(abspath $(WEB_CMAKE))/tmp
RELEASE_BUILD ?= build-release
TIDY_BUILD  ?= build-tidy
# Where `make install` puts the game.
PREFIX      ?= /usr/local

.PHONY: deps configure build play check sim bench balance goldens asan tsan fuzz fuzz-check soak format \
        format-check levels-check clean FORCE web-deps web-test-deps web serve web-check bench-web \
        release install package tidy flake8 lint fonts

deps:
	@bash scripts/install-deps.sh

# A build folder is configured from its preset, and again whenever the presets or the preset and
# extra flags it is made with change: they are kept in a stamp file, rewritten only when they
# differ, that build.ninja depends on. The cache is started afresh so a flag taken out is really
# gone. $(1) is the folder, $(2) the preset, $(3) what runs cmake (the web build's emcmake), $(4)
# more set-up it needs, $(5) more cmake flags.
define configured
$(1)/.cmake-flags: FORCE
	@mkdir -p $(1)
	@echo '--preset $(2) $(5)' | cmp -s - $$@ || echo '--preset $(2) $(5)' > $$@
$(1)/build.ninja: $(1)/.cmake-flags CMakePresets.json | deps $(4)
	rm -f $(1)/CMakeCache.txt
	$(3) cmake --preset $(2) -B $(1) $(5)
endef
$(eval $(call configured,$(BUILD),dev,,,$(CMAKE_FLAGS)))
$(eval $(call configured,$(ASAN_BUILD),asan))
$(eval $(call configured,$(TSAN_BUILD),tsan))
$(eval $(call configured,$(FUZZ_BUILD),fuzz))
$(eval $(call configured,$(WEB_CMAKE),web,mkdir -p $(WEB_CMAKE)/tmp && $(WEB_ENV) emcmake,web-deps,-DSD_WEB_SITE=$(abspath $(WEB_BUILD))))
$(eval $(call configured,$(RELEASE_BUILD),release))
$(eval $(call configured,$(TIDY_BUILD),clang-tools))

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/apps/stickdash $(ARGS)

# Every test: the native suites, then the web build end to end in headless Chromium.
check: build fuzz-check web web-test-deps
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd tests/web && SD_WEB_SITE=$(abspath $(WEB_BUILD)) node --test e2e.test.mjs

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

# Every benchmark program (the frame benchmark draws with Mesa's llvmpipe on two threads, as its
# targets assume), each benchmark BENCH_REPETITIONS times unless it sets its own; the simulator's
# prints its summary, and the run ends with one table of every figure (tools/bench/table.py, from
# the results in $(BUILD)/bench-results/).
bench: build
	@set -e; rm -rf $(BUILD)/bench-results; mkdir -p $(BUILD)/bench-results; \
	for b in $(BUILD)/bench/bench_*; do echo "== $$b"; \
	  LP_NUM_THREADS=2 "$$b" --benchmark_min_time=0.2 --benchmark_repetitions=$(BENCH_REPETITIONS) \
	    --benchmark_out=$(BUILD)/bench-results/$${b##*/bench_}.json --benchmark_out_format=json; done
	@python3 tools/bench/table.py $(BUILD)/bench-results/*.json

# Bakes the interface font (assets/fonts/interface.font) afresh from the system's DejaVu fonts,
# after a change to its glyph list (FontCodePoints in engine/ui/FontBake.cpp); commit the file.
fonts: build
	@mkdir -p assets/fonts
	$(BUILD)/tools/fontbake/sd-fontbake --out assets/fonts/interface.font

# Renders the golden pictures of tests/golden/moments.txt afresh, after a change meant to change them.
goldens: build
	scripts/update-goldens.sh $(BUILD)

# Tests under address and undefined-behaviour sanitizers. The campaign checks (the balance of every
# level and the whole road, some thirteen minutes of processor time under the sanitizers) are left to
# make check: what they play, every level's race and the road between rounds, is played here by the
# EveryScene and SimRoad tests.
asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -E 'Campaign'

# The thread-related tests under the thread sanitizer; a reported race fails the test.
tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target sd_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) --no-tests=error -R '$(TSAN_TESTS)'

# An optimised build of the two programs alone, without tests or benchmarks, in $(RELEASE_BUILD)/.
release: deps $(RELEASE_BUILD)/build.ninja
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target stickdash stickdash-sim desktop-share

# Installs the game under PREFIX (/usr/local): the programs, their content, the desktop entry,
# icons, AppStream metainfo and man pages (sudo for a system folder).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, from the developer build (the programs stripped; the libraries they need found
# by dpkg-shlibdeps), into $(BUILD)/package/; then its install test: unpacked into a fresh root
# folder, its programs run from outside the checkout.
package: build
	rm -rf $(BUILD)/package
	cd $(BUILD) && cpack -G DEB
	bash scripts/test-package.sh $(BUILD)/package/stickdash_*.deb

# clang-tidy over engine/, game/ and apps/ with the checks of .clang-tidy, from the compile
# commands of the clang-tools preset (configured only: nothing is compiled).
tidy: deps $(TIDY_BUILD)/build.ninja
	@cmake -S . -B $(TIDY_BUILD) > /dev/null  # picks up units added since it was configured
	run-clang-tidy-14 -p $(TIDY_BUILD) -j $(JOBS) -quiet '^$(CURDIR)/(engine|game|apps)/' > $(TIDY_BUILD)/tidy.log 2>&1 \
	  || { if grep -qE 'warning:|error:' $(TIDY_BUILD)/tidy.log; then grep -E -A6 'warning:|error:' $(TIDY_BUILD)/tidy.log \
	       | head -200; else tail -20 $(TIDY_BUILD)/tidy.log; fi; exit 1; }
	@echo "tidy: clean ($$(grep -c '^clang-tidy' $(TIDY_BUILD)/tidy.log) units)"

# flake8 over the Python of tools/ and scripts/, with the settings of .flake8.
flake8: deps
	flake8 tools scripts

lint: tidy flake8

# The web build (emscripten, installed when missing): the game and its page in $(WEB_BUILD)/.
web-deps:
	@bash scripts/install-web-deps.sh

web-test-deps:
	@bash scripts/install-web-deps.sh --test

web: deps web-deps $(WEB_CMAKE)/build.ninja
	@mkdir -p $(WEB_CMAKE)/tmp
	$(WEB_ENV) cmake --build $(WEB_CMAKE) -j $(JOBS)

# Serves $(WEB_BUILD)/ on http://$(HOST):$(PORT)/ (HOST=0.0.0.0 for a phone on the same network).
serve: web
	python3 scripts/serve-web.py --dir $(WEB_BUILD) --host $(HOST) --port $(PORT)

# Only the web build's end-to-end test.
web-check: web web-test-deps
	cd tests/web && SD_WEB_SITE=$(abspath $(WEB_BUILD)) node --test e2e.test.mjs

# The web build's figures in headless Chromium (tests/web/bench.mjs): what a first visit downloads,
# the time to the first interactive frame and the longest task before it, the page's main thread
# per frame (home view and mid-race on level 30, also with the CPU throttled 4x), then Lighthouse on
# its mobile profile (the median of LIGHTHOUSE_RUNS=3 runs), and one table of them all.
bench-web: web web-test-deps
	cd tests/web && SD_WEB_SITE=$(abspath $(WEB_BUILD)) node bench.mjs

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, listing the places, when a tracked C++ file is not formatted as .clang-format says.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Every level with each bot over ten seeds: docs/balance.md, docs/balance.png and the contact sheet
# docs/levels.png (one simulator or screenshot process per run, all cores).
# The pictures need Pillow and matplotlib: the first python3 on the path that has both (Debian's
# packages are in /usr/bin's when another python3 comes first on the path).
PLOT_PYTHON = $(firstword $(foreach p,python3 /usr/bin/python3,$(shell $(p) -c 'import PIL, matplotlib' >/dev/null 2>&1 && echo $(p))) python3)
balance: build
	$(PLOT_PYTHON) tools/balance/balance.py --jobs $(JOBS) --sim $(BUILD)/apps/stickdash-sim --desktop $(BUILD)/apps/stickdash

# Fails when a committed level scene differs from what its recipe generates.
levels-check: deps
	python3 tools/levelgen/levelgen.py --check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(RELEASE_BUILD) $(TIDY_BUILD)
