#!/usr/bin/env bash
# The one entry point: `./tovan.sh test` and `./tovan.sh demo` do everything on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)
# Compiler cache hits across clones of the tree (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

configure_and_build() {   # build-dir, extra cmake args..., then optional --target
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

cmd_test() {
  bash scripts/install-deps.sh
  bash scripts/start-services.sh
  configure_and_build build
  cmake --build build -j"$jobs"
  ctest --test-dir build -j"$jobs" --output-on-failure
  # The sanitizer pass covers the core libraries and the window tests, not a second full build.
  configure_and_build build-asan -DTOVAN_SANITIZE=ON
  cmake --build build-asan -j"$jobs" --target tovan_sanitize
  ctest --test-dir build-asan -L sanitize -j"$jobs" --output-on-failure
  # The fuzzers under the same sanitizers, 20 s each and side by side (clang, a build folder of their own).
  bash fuzz/run.sh 20 build-fuzz
}

cmd_demo() {
  bash scripts/install-deps.sh
  configure_and_build build
  cmake --build build -j"$jobs"
  exec bash scripts/demo.sh "$root/build"
}

case "${1:-}" in
  test) cmd_test ;;
  demo) cmd_demo ;;
  *) echo "usage: ./tovan.sh test | demo" >&2; exit 2 ;;
esac
