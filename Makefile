# Two entry points: `make run` starts the application, `make test` runs every test.
# Each installs what is missing first, so a fresh Debian 12 machine needs nothing by hand.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja

.PHONY: setup run run-double stop-double service test test-changed test-compilers bench format clean

setup:
	@bash scripts/setup.sh

build/app/build.ninja: | setup
	cmake -S . -B build/app $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=OFF

run: setup build/app/build.ninja
	cmake --build build/app -j $(JOBS) --target tallowmere
	./build/app/app/tallowmere

# A debug build without a service address, pointed at the service double as a program of its own
# (`tallowmere-double`, on loopback HTTPS at DOUBLE_PORT), which is started once, in a session of
# its own so that Ctrl+C in this terminal leaves it running, and prints here every code it sends.
# Whatever else answers on that port is refused: only a double that answers its health route with
# the token this folder gave it (scripts/start-double.sh) is taken as its own.
# SECOND=1 starts another program on the same double as a second computer: its own data folder,
# settings, keyring items and single-instance name. `make stop-double` ends the double.
DOUBLE_PORT ?= 47380
DOUBLE_FOLDER := $(CURDIR)/build/double/service
DOUBLE_PROGRAM := $(CURDIR)/build/double/tools/double/tallowmere-double
build/double/build.ninja: | setup
	cmake -S . -B build/double $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=OFF \
	  -DTALLOWMERE_SERVICE_DOUBLE=ON -DTALLOWMERE_SERVICE_ADDRESS=

run-double: setup build/double/build.ninja
	cmake --build build/double -j $(JOBS) --target tallowmere tallowmere-double
	@scripts/start-double.sh $(DOUBLE_PROGRAM) $(DOUBLE_FOLDER) $(DOUBLE_PORT)
	TALLOWMERE_DOUBLE_ADDRESS=https://127.0.0.1:$(DOUBLE_PORT)/ TALLOWMERE_DOUBLE_CERTIFICATE=$(DOUBLE_FOLDER)/certificate.pem \
	  $(if $(SECOND),TALLOWMERE_INSTANCE=second) ./build/double/app/tallowmere

stop-double:
	@if [ -s $(DOUBLE_FOLDER)/pid ]; then \
	  if [ "$$(readlink /proc/$$(cat $(DOUBLE_FOLDER)/pid)/exe 2>/dev/null)" = "$(DOUBLE_PROGRAM)" ]; then kill $$(cat $(DOUBLE_FOLDER)/pid); fi; \
	  rm -f $(DOUBLE_FOLDER)/pid; \
	fi

# tallowmere-service, the service a person runs and keeps (service/README.md): built as a release
# and started in this terminal on its data folder (the user's own under the XDG data folder unless
# SERVICE_DATA names one), which holds its configuration, certificate, database and bodies. Ctrl+C
# ends it.
SERVICE_DATA ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/tallowmere-service
build/service/build.ninja: | setup
	cmake -S . -B build/service $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=OFF

service: setup build/service/build.ninja
	cmake --build build/service -j $(JOBS) --target tallowmere-service
	./build/service/service/tallowmere-service --data "$(SERVICE_DATA)"

# The test build compiles many files as one unit with precompiled headers (cmake/Unity.cmake,
# cmake/Precompile.cmake) and carries line tables only (cmake/DebugInfo.cmake); `make test UNITY=0`
# builds every file on its own with nothing precompiled, in a folder of its own. The settings are
# given at every run, so a folder configured earlier with others follows them.
UNITY ?= 1
TEST_DIR := $(if $(filter 0,$(UNITY)),build/test-plain,build/test)
# The test build's compiler: clang 16, whose sanitized code generation at -O0 takes about half of
# g++'s time, and whose precompiled headers a fresh clone finds in the compiler cache
# (cmake/Clang.cmake, docs/building.md). TEST_COMPILER=gcc builds it with g++ 12, as the program is built.
# A folder configured with the other one is configured afresh (--fresh): CMake, told of another
# compiler, deletes its cache and with it the other settings given on the same line.
TEST_COMPILER ?= clang
TEST_COMPILERS := $(if $(filter clang,$(TEST_COMPILER)),-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16)
TEST_DIR_COMPILER = $(if $(wildcard $(TEST_DIR)/CMakeCache.txt),$(shell grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' $(TEST_DIR)/CMakeCache.txt && echo clang || echo gcc))
TEST_FRESH = $(if $(TEST_DIR_COMPILER),$(if $(filter $(TEST_COMPILER),$(TEST_DIR_COMPILER)),,--fresh))
TEST_SETTINGS := $(if $(filter 0,$(UNITY)),-DTALLOWMERE_UNITY=OFF -DTALLOWMERE_PCH=OFF,-DTALLOWMERE_UNITY=ON -DTALLOWMERE_PCH=ON) $(TEST_COMPILERS)

# The tests run at least four at a time: much of a case's time is spent waiting (for a queue, a
# timer, a child process), so on two cores four shards at once finish sooner than two.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) < 4 ? 4 : $(JOBS) )))

# The compiler settings alone, for the scripts that configure a test build of their own.
test-compilers:
	@echo $(TEST_COMPILERS)

# The tests are on whatever CMAKE_FLAGS says, and a run that finds none fails; the cases that
# skipped themselves are told after it (scripts/skipped-tests.py), since ctest counts them passed.
test: setup
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_SANITIZE=ON -DTALLOWMERE_DEBUG_INFO=lines $(TEST_SETTINGS) $(CMAKE_FLAGS) -DTALLOWMERE_TESTS=ON $(TEST_FRESH)
	cmake --build $(TEST_DIR) -j $(JOBS)
	rm -rf $(TEST_DIR)/test-reports
	cd $(TEST_DIR) && LC_ALL=C ctest --output-on-failure --no-tests=error -j $(TEST_JOBS) --timeout 600; \
	  status=$$?; python3 $(CURDIR)/scripts/skipped-tests.py test-reports || status=1; exit $$status

# After a change: the same build, then only the tests whose executables or libraries were written
# since the tests last passed (the changed area's, and those of everything that links it:
# scripts/test-changed.sh). The folder is configured only when it is new or these settings changed
# since; the build itself configures again when a CMake file changes. TARGETS=core_tests builds and
# tests only those targets.
TEST_CONFIGURE = cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_SANITIZE=ON -DTALLOWMERE_DEBUG_INFO=lines $(TEST_SETTINGS) $(CMAKE_FLAGS)
test-changed: setup
	@if [ ! -f $(TEST_DIR)/build.ninja ] || [ "$$(cat $(TEST_DIR)/test-changed.settings 2>/dev/null)" != '$(TEST_CONFIGURE)' ]; then \
	  $(TEST_CONFIGURE) $(TEST_FRESH) && echo '$(TEST_CONFIGURE)' > $(TEST_DIR)/test-changed.settings; \
	fi
	BUILD=$(TEST_DIR) JOBS=$(JOBS) TEST_JOBS=$(TEST_JOBS) bash scripts/test-changed.sh $(TARGETS)

build/bench/build.ninja: | setup
	cmake -S . -B build/bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=ON \
	  -DTALLOWMERE_SERVICE_DOUBLE=ON

# Each benchmark with a goal prints it beside its figure ("goal ratio <= 1.5: met" or "missed"), and
# the run ends with the list of goals, met ones first.
bench: setup build/bench/build.ninja
	cmake --build build/bench -j $(JOBS) --target tallowmere_bench
	./build/bench/bench/tallowmere_bench --benchmark_out=build/bench/benchmarks.json --benchmark_out_format=json
	@python3 scripts/performance-table.py --goals build/bench/benchmarks.json

format:
	git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
