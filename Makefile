# The project's commands. `make test` is the one test command (CI runs it).

JOBS      ?= $(shell nproc)
DEBUG_DIR ?= build/debug
RELEASE_DIR ?= build/release
FUZZ_DIR  ?= build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= record_file record_writer ini keyed_archive user_defaults xml_helper video_file_name \
	database sdk_link devsim_session
# A random first display number, so that two runs started at once (two
# checkouts on one machine) do not both take the same free display.
XVFB      := xvfb-run -a -n $(shell shuf -i 100-899 -n 1) -s "-screen 0 1920x1080x24 +extension GLX +render -noreset"

.PHONY: all deps build test bench fuzz run clean format

all: build

deps:
	@bash scripts/install-deps

$(DEBUG_DIR)/build.ninja:
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOV_SANITIZE=ON -DKOV_BUILD_BENCH=OFF

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOV_BUILD_TESTS=OFF

# clang with libFuzzer, ASan and UBSan; optimised a little, since the engine runs each target millions of times.
$(FUZZ_DIR)/build.ninja:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
		-DKOV_FUZZ=ON -DKOV_BUILD_TESTS=OFF -DKOV_BUILD_BENCH=OFF

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer; every suite,
# on a virtual X server so that the OpenGL tests have a display.
test: deps $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS)
	cd $(DEBUG_DIR) && $(XVFB) ctest --output-on-failure -j $(JOBS) --timeout 300

build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The client against the simulated demo devices (scripts/run-demo).
run: build
	@bash scripts/run-demo

# Every benchmark program, each printing "name: value" lines.
bench: build
	@set -e; for b in $(RELEASE_DIR)/bench/bench_*; do \
		[ -x "$$b" ] || continue; \
		echo "# $$(basename $$b)"; \
		SDL_AUDIODRIVER=dummy $(XVFB) "$$b"; \
	done

# Every fuzz target for FUZZ_SECONDS each (FUZZ_TARGETS chooses some); not part of `make test`.
fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target kov_fuzz_all
	bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build

format:
	find platform sdk devsim core gateway libplay admin tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i
