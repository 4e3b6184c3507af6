# Two entry points: `make run` starts the application, `make test` runs every test.
# Each installs what is missing first, so a fresh Debian 12 machine needs nothing by hand.
JOBS ?= $(shell nproc)
GENERATOR := -G Ninja

.PHONY: setup run test bench format clean

setup:
	@bash scripts/setup.sh

build/app/build.ninja: | setup
	cmake -S . -B build/app $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=OFF

run: setup build/app/build.ninja
	cmake --build build/app -j $(JOBS) --target tallowmere
	./build/app/app/tallowmere

build/test/build.ninja: | setup
	cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_SANITIZE=ON $(CMAKE_FLAGS)

test: setup build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	cd build/test && LC_ALL=C ctest --output-on-failure -j $(JOBS) --timeout 600

build/bench/build.ninja: | setup
	cmake -S . -B build/bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=OFF

bench: setup build/bench/build.ninja
	cmake --build build/bench -j $(JOBS) --target tallowmere_bench
	./build/bench/bench/tallowmere_bench

format:
	git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
