#!/usr/bin/env bash
# Builds the fuzzers with clang's libFuzzer (ASan and UBSan on every unit, in a build folder of
# their own) and runs all of them at once, each for a bounded time, from its seed corpus.
#   fuzz/run.sh [seconds per fuzzer, default 20] [build folder, default build-fuzz]
# `./tovan.sh test` runs them briefly; run longer by hand: fuzz/run.sh 3600
# New inputs go to the build folder's corpus copy, crashes to its artifacts folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
dir=${2:-$root/build-fuzz}
case "$dir" in /*) ;; *) dir="$root/$dir" ;; esac
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g1"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target tovan_fuzzers

fuzzers=(fuzz_replies fuzz_settings fuzz_service_decoding fuzz_money fuzz_zfmod fuzz_reply_reader fuzz_package_signature)
mkdir -p "$dir/artifacts"
pids=()
for name in "${fuzzers[@]}"; do
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  cp -n "$root/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  # Qt keeps caches for the whole run: leaks are looked for only in the fuzzers without it.
  leaks=1
  case "$name" in fuzz_replies|fuzz_settings) leaks=0 ;; esac
  "$dir/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -detect_leaks="$leaks" -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" "$corpus" \
    >"$dir/$name.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!fuzzers[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${fuzzers[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/${fuzzers[$i]}.log" | grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
  else
    echo "fuzz: ${fuzzers[$i]} FAILED (log: $dir/${fuzzers[$i]}.log)" >&2
    tail -40 "$dir/${fuzzers[$i]}.log" >&2
    failed=1
  fi
done
exit $failed
