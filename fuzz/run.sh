#!/usr/bin/env bash
# Fuzzes for SECONDS (default 60) in all: builds the fuzz preset (clang-14, libFuzzer, ASan,
# UBSan) and gives each target its share of the time: fuzz_check (a whole check over arbitrary
# bytes) two thirds, fuzz_parameter_file (rk2.par) and fuzz_command_line (rk's arguments) a sixth
# each.
#
# Each target starts from its corpus in fuzz/corpus/<target>, which is kept in the repository so
# that every run begins where the last one ended, and from its working corpus in
# build/fuzz/corpus/<target>. At the end the inputs that reached new code are merged into
# fuzz/corpus/<target>: commit them. fuzz_check is also seeded with small files from rkgen. A
# finding is written to build/fuzz/artifacts/ and ends the script with a non-zero status.
# RK_FUZZ_MINIMIZE=1 makes each kept corpus anew, as small as it can be (see the end of fuzz()).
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
artifacts=$build/artifacts
mkdir -p "$seeds" "$artifacts"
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

# fuzz TARGET SECONDS OPTIONS... -- EXTRA_CORPUS_DIRS...
fuzz() {
  local target=$1 time=$2
  shift 2
  local options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  local kept=fuzz/corpus/$target work=$build/corpus/$target log=$build/$target.log
  mkdir -p "$kept" "$work"
  echo "== $target: $time s"
  if ! "$build/fuzz/$target" -max_total_time="$time" -print_final_stats=1 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" "${options[@]}" "${extra[@]}" "$work" "$kept" "$@" >"$log" 2>&1; then
    tail -60 "$log" >&2
    return 1
  fi
  grep -E '^(INFO: seed|Done|stat::(number_of_executed_units|new_units_added))' "$log" || true
  # Only what reaches code the kept corpus does not: the corpus stays small. RK_FUZZ_MINIMIZE=1
  # instead makes it anew as the smallest set that reaches all the code both reach.
  local into=$kept
  if [ "${RK_FUZZ_MINIMIZE:-0}" = 1 ]; then
    into=$build/minimized/$target
    rm -rf "$into"
    mkdir -p "$into"
  fi
  "$build/fuzz/$target" -merge=1 "${options[@]}" "$into" "$kept" "$work" >"$build/$target.merge.log" 2>&1 ||
    { tail -20 "$build/$target.merge.log" >&2; return 1; }
  if [ "$into" != "$kept" ]; then
    rm -rf "$kept"
    mv "$into" "$kept"
  fi
  grep -h '^MERGE-OUTER: ' "$build/$target.merge.log" | tail -1
}

extra=("$@")
check=$((seconds * 2 / 3))
small=$(((seconds - check) / 2))
fuzz fuzz_check "$check" -max_len=16384 -dict=fuzz/billing.dict -- "$seeds"
fuzz fuzz_parameter_file "$small" -max_len=4096 -dict=fuzz/parameter_file.dict --
fuzz fuzz_command_line "$((seconds - check - small))" -max_len=1024 --
