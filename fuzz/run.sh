#!/usr/bin/env bash
# Fuzzes the whole check for SECONDS (default 60): builds the fuzz preset (clang-14, libFuzzer,
# ASan, UBSan), seeds it with small files from rkgen (valid, faulty, with envelope, LF line ends)
# and runs fuzz_check. The corpus grows in build/fuzz/corpus from run to run; a finding is
# written to build/fuzz/artifacts/ and ends the script with a non-zero status.
#
#   fuzz/run.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

seeds=$build/seeds
corpus=$build/corpus
artifacts=$build/artifacts
mkdir -p "$seeds" "$corpus" "$artifacts"
if [ ! -f "$seeds/valid.txt" ]; then
  gen=$build/bench/rkgen
  "$gen" --records 25 --seed 1 "$seeds/valid.txt"
  "$gen" --records 25 --seed 2 --faulty "$seeds/faulty.txt"
  "$gen" --records 25 --seed 3 --envelope "$seeds/envelope.txt"
  "$gen" --records 12 --seed 4 --lf "$seeds/lf.txt"
  "$gen" --records 3 --seed 5 "$seeds/tiny.txt"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
command -v llvm-symbolizer-14 >/dev/null && export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-14)

"$build/fuzz/fuzz_check" -max_total_time="$seconds" -print_final_stats=1 -max_len=16384 -timeout=20 \
  -rss_limit_mb=2048 -dict=fuzz/billing.dict -artifact_prefix="$artifacts/" "$@" "$corpus" "$seeds"
