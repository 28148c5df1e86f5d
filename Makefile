# The two commands of the README, and a few for developers.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench

.PHONY: setup build run test bench clean

setup:
	@scripts/setup.sh

$(BUILD_DIR)/build.ninja: | setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/app/zamblix

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j 2

bench: setup
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUINTEREL_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) --target conversion_bench window_bench
	$(BENCH_DIR)/bench/conversion_bench
	$(BENCH_DIR)/bench/window_bench

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
