#!/usr/bin/env bash
# The source checks: clang-format and clang-tidy on the C++ code, eslint and
# prettier on the page. Runs them all, then fails if any found something.
#   tools/lint.sh            check (make lint)
#   tools/lint.sh --ecrire   apply clang-format and prettier in place (make format)
# clang-tidy reads the native build's compile_commands.json (configured here).
set -uo pipefail
cd "$(dirname "$0")/.."

mapfile -t cpp < <(git ls-files -- 'engine/*.cpp' 'engine/*.hpp' 'service/*.cpp' 'service/*.hpp' \
  'shell/*.cpp' 'shell/*.hpp' 'bench/*.cpp' 'bench/*.hpp')
pages=(src e2e)

if [ "${1:-}" = --ecrire ]; then
  clang-format -i "${cpp[@]}"
  (cd app && npx prettier --log-level warn --write "${pages[@]}")
  exit
fi

echecs=()
etape() {
  local nom=$1
  shift
  echo "lint: $nom"
  "$@" || echecs+=("$nom")
}

etape clang-format clang-format --dry-run --Werror "${cpp[@]}"

# The engine's own sources (not its tests: gtest's macros are all noise);
# the bindings and the fuzz targets are not part of the native build.
cmake --preset native >/dev/null
mapfile -t tidy < <(git ls-files -- 'engine/*.cpp' | grep -v -e '^engine/tests/' -e '^engine/bindings/' -e '^engine/fuzz/')
etape clang-tidy bash -c 'printf "%s\n" "$@" | xargs -P2 -n4 clang-tidy -p build/native --quiet 2>/dev/null' _ "${tidy[@]}"

etape eslint bash -c 'cd app && npx eslint --max-warnings 0 src e2e'
etape prettier bash -c 'cd app && npx prettier --check --log-level warn src e2e'

if [ ${#echecs[@]} -gt 0 ]; then
  echo "lint: failed: ${echecs[*]} (make format applies clang-format and prettier)"
  exit 1
fi
echo "lint: clean"
