# Thin wrapper over CMake. Every target installs what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 4
FUZZ_TARGETS = spin_fuzz replace_fuzz decode_fuzz derive_fuzz rewrite_fuzz page_fuzz
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build package demo run test test-asan tsan fuzz fuzz-smoke fuzz-build bench screenshots clean

all: build

deps:
	@sh scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# A Debian package of the programs, their data, menu entry, icon and manual
# page: $(BUILD)/quorvane_<version>_<arch>.deb (see README, "Install").
package: build
	cd $(BUILD) && cpack -G DEB

# The command prints the path of the demo site's index.html on standard output.
demo: build
	@$(BUILD)/quorvane demo

run: build
	$(BUILD)/quorvane

test: build test-asan fuzz-smoke
	cd $(BUILD) && ctest --output-on-failure -j 2

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE=ON \
	    -DQUORVANE_GUI=OFF -DQUORVANE_BENCH=OFF

test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target quorvane_tests quorvane quorvane_data
	@# The sanitizer's memmem wrapper checks the whole rest of the text on every
	@# call, which makes long texts with many matches quadratic under it.
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:intercept_memmem=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure

# The window tests in which a build and the Quick Rewriter work at the same
# time, under ThreadSanitizer. Qt itself is not instrumented, so its own
# internals are suppressed (scripts/tsan.supp); races in our code are not.
$(TSAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BENCH=OFF \
	    -DQUORVANE_WERROR=OFF -DQUORVANE_TSAN=ON

tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target quorvane_gui_tests quorvane_hardening_tests \
	    quorvane_rewrite_tests
	cd $(TSAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	    TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/scripts/tsan.supp" \
	    ./quorvane_gui_tests --gtest_filter='*AtOnce*:*SeededWindows*'
	@# Builds of hundreds of pages, where the build's own thread and its writer
	@# write pages side by side.
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/scripts/tsan.supp" \
	    ./quorvane_hardening_tests --gtest_filter='StagedBuild.*Writers*'
	@# A long text rewritten a piece at a time on two threads.
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/scripts/tsan.supp" \
	    ./quorvane_rewrite_tests --gtest_filter='MakeInOrder.*:RewriteEngine.*Piece*'

screenshots: build
	$(BUILD)/quorvane_screenshots $(BUILD)/screenshots

$(FUZZ_BUILD)/build.ninja: | deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DQUORVANE_FUZZ=ON -DQUORVANE_GUI=OFF -DQUORVANE_BENCH=OFF -DQUORVANE_WERROR=OFF

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Each fuzz target for FUZZ_SECONDS, from the committed seed corpus; new
# inputs go to $(FUZZ_BUILD)/corpus, findings to $(FUZZ_BUILD)/findings.
fuzz: fuzz-build
	@$(MAKE) --no-print-directory fuzz-run SECONDS=$(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@$(MAKE) --no-print-directory fuzz-run SECONDS=$(FUZZ_SMOKE_SECONDS)

fuzz-run:
	@mkdir -p $(FUZZ_BUILD)/findings
	@for t in $(FUZZ_TARGETS); do \
	    name=$${t%_fuzz}; mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	    echo "fuzz: $$t for $(SECONDS) s"; \
	    $(FUZZ_BUILD)/$$t -max_total_time=$(SECONDS) -print_final_stats=0 \
	        -artifact_prefix=$(FUZZ_BUILD)/findings/$$name- \
	        $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$$name > $(FUZZ_BUILD)/$$t.log 2>&1 \
	        || { tail -40 $(FUZZ_BUILD)/$$t.log; exit 1; }; \
	done

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done
	@echo "== bench/rewrite-quality"; sh bench/rewrite-quality --bin $(BUILD)/quorvane --sample $(BUILD)/rewrite-quality-sample.txt
	@echo "== bench/rewrite-speed"; sh bench/rewrite-speed $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
