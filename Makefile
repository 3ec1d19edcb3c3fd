# Two entry points on a fresh Debian 12 machine: `make run` and `make test`.
# Everything else is a step they call.
SHELL := /bin/bash
# Debian's emscripten finds acorn through NODE_PATH.
export NODE_PATH := /usr/share/nodejs

.PHONY: all bootstrap native wasm page test test-native test-asan test-page test-e2e run bench clean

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
	@MAKE="$(MAKE)" tools/phases.sh build:all native:test-native asan:test-asan page:test-page e2e:test-e2e

test-native:
	ctest --preset native

# The engine's tests again under AddressSanitizer and UndefinedBehaviorSanitizer:
# memory faults that a release build survives by luck fail here.
test-asan: bootstrap
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ASAN_OPTIONS=detect_stack_use_after_return=1 build/asan/engine/tests/engine_tests --gtest_brief=1

test-page:
	cd app && npx vitest run

# Browser test files run OVRELIA_E2E_PARALLELE at a time (2 by default), each
# with its own service on a free port.
test-e2e:
	cd app && node e2e/run.mjs

run: all
	@tools/run.sh

bench: all
	@bench/run.sh

clean:
	rm -rf build app/dist app/src/engine/generated
