# Two entry points on a fresh Debian 12 machine: `make run` and `make test`.
# Everything else is a step they call.
SHELL := /bin/bash
# Debian's emscripten finds acorn through NODE_PATH.
export NODE_PATH := /usr/share/nodejs

.PHONY: all bootstrap native wasm page test test-native test-asan test-page test-e2e run bench clean \
	fuzz test-fuzz lint format

all: wasm page native

bootstrap:
	@tools/bootstrap.sh

native: bootstrap
	cmake --preset native >/dev/null
	cmake --build --preset native

wasm: bootstrap
	cmake --preset wasm >/dev/null
	cmake --build --preset wasm

page: wasm
	cd app && npm run --silent build

# Each phase is timed; the table is printed at the end, also after a failure.
test:
	@MAKE="$(MAKE)" tools/phases.sh build:all native:test-native asan:test-asan page:test-page e2e:test-e2e fuzz:test-fuzz lint:lint

test-native:
	ctest --preset native

# The engine's and the service's tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer: memory faults that a release build survives by
# luck fail here. The service's integration tests drive the instrumented
# binary, on SQLite and on a private PostgreSQL server, as ctest does.
test-asan: bootstrap
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ASAN_OPTIONS=detect_stack_use_after_return=1 build/asan/engine/tests/engine_tests --gtest_brief=1
	ASAN_OPTIONS=detect_stack_use_after_return=1 ctest --test-dir build/asan -R '^service[.]' --output-on-failure

# libFuzzer on the engine's text readers (formulas, JSON, typed numbers):
# a few seconds each in the tests, minutes each on demand.
test-fuzz: bootstrap
	engine/fuzz/courir.sh 10

fuzz: bootstrap
	engine/fuzz/courir.sh $${FUZZ_SECONDES:-180}

# Formatting and static checks of the C++ and the page; `make format` applies
# the formatters in place.
lint: bootstrap
	@tools/lint.sh

format: bootstrap
	@tools/lint.sh --ecrire

test-page:
	cd app && npx vitest run

# Browser test files run OVRELIA_E2E_PARALLELE at a time (2 by default), each
# with its own service on a free port.
test-e2e:
	cd app && node e2e/run.mjs

run: all
	@tools/run.sh

bench: all
	cmake --build --preset wasm --target ovrelia-engine-banc
	@bench/run.sh

clean:
	rm -rf build app/dist app/src/engine/generated
