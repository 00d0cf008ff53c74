# The whole set-up: `make run` starts the application, `make test` runs every test.
JOBS ?= $(shell nproc)

.PHONY: deps deps-bench run test test-whole bench fuzz clean

deps:
	bash scripts/install-deps.sh

deps-bench:
	bash scripts/install-deps.sh --bench

run: deps
	cmake --preset release
	cmake --build --preset release --target orvanta -j $(JOBS)
	./build/release/src/app/orvanta

test: deps
	cmake --preset dev
	@bash scripts/ccache-report.sh snapshot build/dev/ccache-before.txt
	cmake --build --preset dev -j $(JOBS)
	@rc=0; (cd build/dev && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)) || rc=$$?; \
	    bash scripts/ccache-report.sh since build/dev/ccache-before.txt; exit $$rc

# Every test program whole, each as one process on one core, as a loaded machine runs it: a
# program must pass and exit (scripts/test-whole.sh; a log per program in build/dev/tests).
test-whole: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	bash scripts/test-whole.sh build/dev

bench: deps-bench
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@set -e; for b in build/release/bench/bench_*; do \
	    [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b"; done

# Every fuzz program over FUZZ_INPUTS inputs (a million), in the release build, FUZZ_JOBS at a
# time each on a core of its own (scripts/fuzz.sh); the figures of each program are printed as a
# table, and a failing, crashing or hanging input is left in build/release/fuzz-runs/.
FUZZ_INPUTS ?= 1000000
FUZZ_JOBS ?= 3
fuzz: deps
	cmake --preset release
	cmake --build --preset release --target fuzz_programs -j $(JOBS)
	FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/fuzz.sh build/release $(FUZZ_INPUTS)

clean:
	rm -rf build
