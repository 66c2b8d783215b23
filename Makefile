# The two commands: `make run` plays the demo game, `make test` runs every test.
JOBS ?= $(shell nproc)
RUN_DIR := build/run
TEST_DIR := build/test
TSAN_DIR := build/tsan
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?=
CMAKE_FLAGS := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# The sanitized test tree; it runs no benchmark, so it only checks that they compile.
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DVOSTEL_SANITIZE=ON -DVOSTEL_BENCH=ON -DVOSTEL_BENCH_CHECK=ON -DVOSTEL_UNITY=ON

MINUTES ?= 30
SEED ?=
# GoogleTest runs each program's tests in an order shuffled with this seed (1 to 99999);
# TEST_SEED=N replays an order that failed.
ifeq ($(origin TEST_SEED), undefined)
TEST_SEED := $(shell shuf -i 1-99999 -n 1)
endif

.PHONY: deps run build test tsan bench fuzz soak clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(RUN_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSTEL_TESTS=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS)

run: build
	@scripts/run.sh $(RUN_DIR)

# The tests get a temporary folder of their own ($TMPDIR), so that what a run leaves
# behind is seen even while other runs share the machine's /tmp.
test: deps
	@cmake -S . -B $(TEST_DIR) $(CMAKE_FLAGS) $(TEST_FLAGS) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@rm -rf $(TEST_DIR)/tmp $(TEST_DIR)/test-home && mkdir -p $(TEST_DIR)/tmp
	@echo "Test order shuffled with seed $(TEST_SEED); make test TEST_SEED=$(TEST_SEED) replays it."
	@cd $(TEST_DIR) && GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$(TEST_SEED) TMPDIR=$(CURDIR)/$(TEST_DIR)/tmp \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 || \
	  { echo "Tests failed in the order of seed $(TEST_SEED): make test TEST_SEED=$(TEST_SEED) replays it."; exit 1; }
	@tools/checks/temp-left.sh $(TEST_DIR)/tmp

tsan: deps
	@cmake -S . -B $(TSAN_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DVOSTEL_TSAN=ON -DVOSTEL_UNITY=ON >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)
	@# The lock-order detector overflows inside llvmpipe's code generator (more than 64 locks
	@# held at once), which is not ours to fix; data races are still reported.
	@cd $(TSAN_DIR) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp detect_deadlocks=0" \
	  ctest --output-on-failure -j $(JOBS) -LE 'e2e|window' --timeout 600

bench: deps
	@cmake -S . -B build/bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DVOSTEL_TESTS=OFF -DVOSTEL_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do echo "== $$b"; $$b; done
	@scripts/install-deps.sh --bench
	@bench/bunnymark.sh build/bench
	@BUNNYMARK_SIZE=8 bench/bunnymark.sh build/bench
	@bench/demo_frames.sh build/bench

# Each fuzz target for FUZZ_SECONDS over its corpus (FUZZ_TARGETS picks some by name);
# new inputs and findings go under $(FUZZ_DIR), never into tests/fuzz.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVOSTEL_TESTS=OFF -DVOSTEL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The demo under faults for MINUTES of game time in the sanitized test build; SEED replays a run.
# Writes build/soak/soak.csv, soak.png and the logs.
soak: deps
	@scripts/install-deps.sh --soak
	@cmake -S . -B $(TEST_DIR) $(CMAKE_FLAGS) $(TEST_FLAGS) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS) --target vostel demo_server demo_bundle
	@/usr/bin/python3 scripts/soak.py $(TEST_DIR) --minutes $(MINUTES) --out build/soak $(if $(SEED),--seed $(SEED))

clean:
	rm -rf build
