# The two commands of the README, and a few for developers.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
FUZZERS := ConvertNameFuzz AnsiNamesFuzz QuickSortKeysFuzz
FUZZ_SECONDS ?= 300
# A fuzzer's dictionary, where it has one, inside the loops below.
FUZZ_DICT = $$([ -f fuzz/$$fuzzer.dict ] && echo -dict=fuzz/$$fuzzer.dict)
WIN64_DIR ?= build-win64
WIN32_DIR ?= build-win32
WINEPREFIX_DIR := $(CURDIR)/$(WIN64_DIR)/wineprefix

.PHONY: setup setup-window build build-all run test bench clean package windows windows-build \
  windows-test fuzz-build fuzz

# What the program needs to build and run; and that with what the tests,
# benchmarks, fuzzers and packages need.
setup-window:
	@scripts/setup.sh window

setup:
	@scripts/setup.sh all

# A first build is the window's alone; `make test` adds the tests and benchmarks
# to it, and later builds keep whatever it holds.
$(BUILD_DIR)/build.ninja: | setup-window
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUINTEREL_BUILD_TESTS=OFF -DQUINTEREL_BUILD_BENCHMARKS=OFF

build: setup-window $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

build-all: setup $(BUILD_DIR)/build.ninja
	cmake $(BUILD_DIR) -DQUINTEREL_BUILD_TESTS=ON -DQUINTEREL_BUILD_BENCHMARKS=ON
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/app/zamblix

test: build-all windows-build fuzz-build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j 2
	@# A short bounded run of each fuzzer; `make fuzz` runs them longer.
	for fuzzer in $(FUZZERS); do \
	  $(FUZZ_DIR)/fuzz/$$fuzzer -max_total_time=10 -print_final_stats=0 $(FUZZ_DICT) 2>&1 \
	    | tail -1 || exit 1; \
	done
	$(MAKE) --no-print-directory windows-test

# libFuzzer targets, built with clang and the address and undefined-behaviour sanitizers.
$(FUZZ_DIR)/build.ninja: | setup
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DQUINTEREL_BUILD_FUZZERS=ON \
	  -DQUINTEREL_BUILD_WINDOW=OFF -DQUINTEREL_BUILD_TESTS=OFF -DQUINTEREL_BUILD_BENCHMARKS=OFF

fuzz-build: setup $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR)

fuzz: fuzz-build
	for fuzzer in $(FUZZERS); do \
	  $(FUZZ_DIR)/fuzz/$$fuzzer -max_total_time=$(FUZZ_SECONDS) $(FUZZ_DICT) || exit 1; \
	done

# Windows: the same sources over Win32, cross-built for x86_64 (tested under Wine)
# and i686 (built and checked, as this machine cannot run 32-bit code).
$(WIN64_DIR)/build.ninja: | setup
	cmake -S . -B $(WIN64_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake

$(WIN32_DIR)/build.ninja: | setup
	cmake -S . -B $(WIN32_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DQUINTEREL_BUILD_TESTS=OFF

windows-build: setup $(WIN64_DIR)/build.ninja $(WIN32_DIR)/build.ninja
	cmake --build $(WIN64_DIR)
	cmake --build $(WIN32_DIR)

# Both executables, named for their architecture, in one folder, and in one
# zip with a note on which to take, the licence and the notices of the
# mingw-w64 runtime linked into them (their lines ending as Notepad wants them).
# The zip unpacks into one folder named for the version.
MINGW_NOTICES := /usr/share/doc/mingw-w64-common/copyright
VERSION := $(shell sed -n '/^project/s/.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
WINDOWS_FOLDER := out/windows/zamblix-$(VERSION)
windows: windows-build
	rm -rf $(WINDOWS_FOLDER) && mkdir -p $(WINDOWS_FOLDER)
	cp $(WIN64_DIR)/app/zamblix-x86_64.exe $(WIN32_DIR)/app/zamblix-i686.exe \
	  $(WIN64_DIR)/tools/zamblix-convert/zamblix-convert-x86_64.exe \
	  $(WIN32_DIR)/tools/zamblix-convert/zamblix-convert-i686.exe \
	  packaging/README-windows.txt $(WINDOWS_FOLDER)/
	cp LICENSE $(WINDOWS_FOLDER)/LICENSE.txt
	cat packaging/third-party-windows.txt $(MINGW_NOTICES) >$(WINDOWS_FOLDER)/THIRD-PARTY-NOTICES.txt
	cd out/windows && rm -f zamblix-windows.zip && \
	  zip -q -X zamblix-windows.zip zamblix-$(VERSION)/ && \
	  zip -q -X zamblix-windows.zip zamblix-$(VERSION)/*.exe && \
	  zip -q -X -l zamblix-windows.zip zamblix-$(VERSION)/*.txt
	scripts/check-pe32.sh $(WINDOWS_FOLDER)/zamblix-x86_64.exe $(WINDOWS_FOLDER)/zamblix-i686.exe \
	  $(WINDOWS_FOLDER)/zamblix-convert-x86_64.exe $(WINDOWS_FOLDER)/zamblix-convert-i686.exe \
	  out/windows/zamblix-windows.zip
	@echo "Windows executables and their zip: $(WINDOWS_FOLDER)/, out/windows/zamblix-windows.zip"

# The Debian package, checked as the archive checks packages.
package: setup build
	rm -f $(BUILD_DIR)/zamblix_*.deb
	cd $(BUILD_DIR) && cpack -G DEB
	appstreamcli validate --no-net resources/org.example.quinterel.metainfo.xml
	lintian --fail-on error $(BUILD_DIR)/zamblix_*.deb
	mkdir -p out/debian
	cp $(BUILD_DIR)/zamblix_*.deb out/debian/
	@echo "Debian package: out/debian/$$(cd $(BUILD_DIR) && ls zamblix_*.deb)"

windows-test: windows-build
	scripts/check-pe32.sh $(WIN64_DIR)/app/zamblix-x86_64.exe $(WIN32_DIR)/app/zamblix-i686.exe \
	  $(WIN64_DIR)/tools/zamblix-convert/zamblix-convert-x86_64.exe \
	  $(WIN32_DIR)/tools/zamblix-convert/zamblix-convert-i686.exe
	@# Wine's session takes the display it first meets: start it on the tests' own.
	WINEPREFIX=$(WINEPREFIX_DIR) xvfb-run -a sh -c \
	  'scripts/wine-prefix.sh "$$WINEPREFIX" && ctest --test-dir $(WIN64_DIR) --output-on-failure'; \
	  status=$$?; WINEPREFIX=$(WINEPREFIX_DIR) /usr/lib/wine/wineserver64 -k; exit $$status

# The figures set beside their goals at the end, gathered from the benchmarks.
BENCH_FIGURES := $(BENCH_DIR)/figures.txt

bench: setup
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTEREL_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) --target conversion_bench window_bench \
	  zamblix_headless rename_floor make_legacy_folder zamblix \
	  tree_floor make_legacy_tree zamblix-convert
	rm -f $(BENCH_FIGURES)
	$(BENCH_DIR)/bench/conversion_bench
	$(BENCH_DIR)/bench/window_bench --figures=$(BENCH_FIGURES)
	FIGURES=$(BENCH_FIGURES) scripts/bench-processes.sh $(BENCH_DIR)
	@# zamblix-convert --apply -r over a million files in 10,100 folders, beside
	@# its floor and convmv -r (which takes minutes), with peak memory.
	scripts/bench-tree.sh $(BENCH_DIR) 1000000 1
	@# A screen reader's first questions to the file list (role, children,
	@# characters, caret, first and last line), over the accessibility bus.
	for lines in 10 100000 1000000; do \
	  /usr/bin/python3 tests/ScreenReaderTest.py $(BENCH_DIR)/app/zamblix --bench $$lines || exit 1; \
	done
	scripts/bench-goals.py $(BENCH_FIGURES)

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(WIN64_DIR) $(WIN32_DIR) out
