#!/usr/bin/env bash
# Benchmark of rkcheck over many files at once, side by side with `wc -l` over the same files
# and with a shell loop of one rkcheck call per file, in the same run.
#
#   bench/run_batch_bench.sh [BUILD_DIR] [RUNS]
#
# Generates (once, in $RK_BENCH_DIR/batch, default /tmp/rk-bench/batch): 2,000 billing files of
# about 500 KB (1 GB in all), a folder of 8 files of 64 MB, and a faulty file whose check draws
# about a million findings. Reports the median of RUNS runs of each:
#   - the 2,000 files: `wc -l`, `rkcheck --jobs 2`, `--jobs 1`, and the shell loop (files/s, MB/s,
#     the ratio to wc -l, peak memory);
#   - the big files: `--jobs 1` against `--jobs 2` (MB/s, peak memory);
#   - peak memory of text, gcc and csv over the 2,000 files with --jobs 2;
#   - `--baseline` with about a million findings on each side: the check with and without it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
runs=${2:-3}
dir=${RK_BENCH_DIR:-/tmp/rk-bench}/batch
rkcheck=$build/cli/rkcheck
rkgen=$build/bench/rkgen
[ -x "$rkcheck" ] && [ -x "$rkgen" ] || { echo "build first: cmake --preset ci && cmake --build --preset ci" >&2; exit 1; }
args=(--hv 123456 --quarter 201103)

# (Every file in a folder is checked: the markers of a finished generation lie beside them.)
mkdir -p "$dir/small" "$dir/big"
if [ ! -f "$dir/small.done" ]; then
  for i in $(seq -w 1 2000); do "$rkgen" --bytes 500K --seed "$i" "$dir/small/f$i.txt"; done
  touch "$dir/small.done"
fi
if [ ! -f "$dir/big.done" ]; then
  for i in 1 2 3 4 5 6 7 8; do "$rkgen" --bytes 64M --seed "$((9000 + i))" "$dir/big/b$i.txt"; done
  touch "$dir/big.done"
fi
[ -f "$dir/faulty.txt" ] || "$rkgen" --records 250000 --faulty --seed 3 "$dir/faulty.txt"  # about 1 M findings

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timed() {
  local t0 t1
  t0=$(now); "$@" >/dev/null 2>&1 || true; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f\n", b - a}'
}
median_of() { local t=(); for _ in $(seq "$runs"); do t+=("$(timed "$@")"); done; printf '%s\n' "${t[@]}" | median; }
peak_kb() { { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}'; }
loop() { for f in "$1"/*.txt; do "$rkcheck" "${args[@]}" "$f"; done; }
wc_all() { find "$1" -type f -name '*.txt' -print0 | xargs -0 cat | wc -l; }

small_files=$(find "$dir/small" -type f -name '*.txt' | wc -l)
small_bytes=$(find "$dir/small" -type f -name '*.txt' -printf '%s\n' | awk '{s += $1} END {print s}')
big_bytes=$(find "$dir/big" -type f -name '*.txt' -printf '%s\n' | awk '{s += $1} END {print s}')
cores=$(nproc)

echo "$small_files files, $(awk -v b="$small_bytes" 'BEGIN {printf "%.1f", b/1e6}') MB; $cores cores"
printf '%-26s %10s %10s %10s %10s %9s\n' run seconds "files/s" "MB/s" "x wc -l" "peak MB"
wc=$(median_of wc_all "$dir/small")
row() {  # name seconds peak_kb
  awk -v n="$1" -v t="$2" -v p="$3" -v f="$small_files" -v b="$small_bytes" -v wc="$wc" 'BEGIN {
    printf "%-26s %10.2f %10.0f %10.0f %10.2f %9s\n", n, t, f/t, b/1e6/t, t/wc, (p == "" ? "-" : sprintf("%.1f", p/1024)) }'
}
row "wc -l (cat | wc -l)" "$wc" ""
for jobs in 2 1; do
  t=$(median_of "$rkcheck" "${args[@]}" --jobs "$jobs" "$dir/small")
  row "rkcheck --jobs $jobs" "$t" "$(peak_kb "$rkcheck" "${args[@]}" --jobs "$jobs" "$dir/small")"
done
t=$(timed loop "$dir/small")  # once: it is the slow one
row "shell loop, one call/file" "$t" ""

echo
echo "8 big files, $(awk -v b="$big_bytes" 'BEGIN {printf "%.1f", b/1e6}') MB"
printf '%-26s %10s %10s %9s\n' run seconds "MB/s" "peak MB"
wcb=$(median_of wc_all "$dir/big")
awk -v t="$wcb" -v b="$big_bytes" 'BEGIN {printf "%-26s %10.2f %10.0f %9s\n", "wc -l (cat | wc -l)", t, b/1e6/t, "-"}'
for jobs in 1 2; do
  t=$(median_of "$rkcheck" "${args[@]}" --jobs "$jobs" "$dir/big")
  p=$(peak_kb "$rkcheck" "${args[@]}" --jobs "$jobs" "$dir/big")
  awk -v n="rkcheck --jobs $jobs" -v t="$t" -v b="$big_bytes" -v p="$p" 'BEGIN {
    printf "%-26s %10.2f %10.0f %9.1f\n", n, t, b/1e6/t, p/1024 }'
done

echo
echo "peak memory over the $small_files files (budget: 64 MB + 32 MB per job)"
printf '%-8s %6s %9s %9s\n' format jobs "peak MB" "budget"
for format in text gcc csv json sarif; do
  for jobs in 2 4; do
    p=$(peak_kb "$rkcheck" "${args[@]}" --format "$format" --jobs "$jobs" "$dir/small")
    awk -v f="$format" -v j="$jobs" -v p="$p" 'BEGIN {printf "%-8s %6d %9.1f %9d\n", f, j, p/1024, 64 + 32 * j}'
  done
done

echo
old=$dir/faulty.json
[ -f "$old" ] || "$rkcheck" "${args[@]}" --format json "$dir/faulty.txt" > "$old" || true
findings=$("$rkcheck" "${args[@]}" --format gcc "$dir/faulty.txt" 2>/dev/null | wc -l || true)
echo "--baseline with $findings findings on each side ($(awk -v b="$(stat -c %s "$old")" 'BEGIN {printf "%.0f", b/1e6}') MB of json)"
printf '%-34s %10s %9s\n' run seconds "peak MB"
for variant in plain baseline; do
  extra=()
  [ "$variant" = baseline ] && extra=(--baseline "$old")
  for format in text json; do
    t=$(median_of "$rkcheck" "${args[@]}" "${extra[@]}" --format "$format" "$dir/faulty.txt")
    p=$(peak_kb "$rkcheck" "${args[@]}" "${extra[@]}" --format "$format" "$dir/faulty.txt")
    awk -v n="$variant --format $format" -v t="$t" -v p="$p" 'BEGIN {printf "%-34s %10.2f %9.1f\n", n, t, p/1024}'
  done
done
