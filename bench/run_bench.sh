#!/usr/bin/env bash
# Benchmark of rkcheck against `wc -l` on the same files, in the same run.
#
#   bench/run_bench.sh [BUILD_DIR] [RUNS]
#
# Generates (once, in $RK_BENCH_DIR, default /tmp/rk-bench): a valid file of 100,000 records, a
# file of 1 GB of repeated vouchers, a faulty file where most records draw messages, and a single
# line of 100 MB. Reports the median of RUNS alternating runs (throughput in MB/s, records/s,
# messages/s) and the peak memory of rkcheck (/usr/bin/time -v); then every output format on the
# faulty file (findings/s, peak memory) and on 10 MB of empty lines (peak memory).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
runs=${2:-5}
dir=${RK_BENCH_DIR:-/tmp/rk-bench}
mkdir -p "$dir"
rkcheck=$build/cli/rkcheck
rkgen=$build/bench/rkgen
[ -x "$rkcheck" ] && [ -x "$rkgen" ] || { echo "build first: cmake --preset ci && cmake --build --preset ci" >&2; exit 1; }
args=(--hv 123456 --quarter 201103)

[ -f "$dir/valid.txt" ] || "$rkgen" --records 100000 --seed 1 "$dir/valid.txt"
[ -f "$dir/big.txt" ] || "$rkgen" --bytes 1000000000 --seed 2 "$dir/big.txt"
[ -f "$dir/faulty.txt" ] || "$rkgen" --records 1000000 --faulty --seed 3 "$dir/faulty.txt"
[ -f "$dir/longline.txt" ] || head -c 100000000 /dev/zero | tr '\0' 'x' > "$dir/longline.txt"

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# seconds of one run of a command, output to /dev/null
timed() {
  local t0 t1
  t0=$(now); "$@" >/dev/null 2>&1 || true; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f\n", b - a}'
}

peak_kb() { { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | awk -F: '/Maximum resident/ {gsub(/ /,"",$2); print $2}'; }

printf '%-13s %9s %10s %12s %12s %12s %10s %9s\n' file MB rkcheck_s "rk MB/s" "wc MB/s" "records/s" "msgs/s" "peak MB"
for f in valid big faulty longline; do
  path=$dir/$f.txt
  bytes=$(stat -c %s "$path")
  records=$(wc -l < "$path")
  messages=$( ("$rkcheck" "${args[@]}" "$path" 2>/dev/null || true) | wc -l)
  rk_times=(); wc_times=()
  for _ in $(seq "$runs"); do
    rk_times+=("$(timed "$rkcheck" "${args[@]}" "$path")")
    wc_times+=("$(timed wc -l "$path")")
  done
  rk=$(printf '%s\n' "${rk_times[@]}" | median)
  wc=$(printf '%s\n' "${wc_times[@]}" | median)
  peak=$(peak_kb "$rkcheck" "${args[@]}" "$path")
  awk -v f="$f" -v b="$bytes" -v rk="$rk" -v wc="$wc" -v r="$records" -v m="$messages" -v p="$peak" 'BEGIN {
    printf "%-13s %9.1f %10.3f %12.0f %12.0f %12.0f %10.0f %9.1f\n", f, b/1e6, rk, b/1e6/rk, b/1e6/wc, r/rk, m/rk, p/1024 }'
done

# Every output format where every record draws messages; the empty lines draw two each.
[ -f "$dir/empty.txt" ] || head -c 10000000 /dev/zero | tr '\0' '\n' > "$dir/empty.txt"
echo
printf '%-13s %-7s %12s %10s %14s %9s\n' file format findings seconds "findings/s" "peak MB"
for f in faulty empty; do
  path=$dir/$f.txt
  findings=$( ("$rkcheck" "${args[@]}" "$path" 2>/dev/null || true) | wc -l)
  for format in text json sarif gcc csv; do
    times=()
    for _ in $(seq "$runs"); do times+=("$(timed "$rkcheck" "${args[@]}" --format "$format" "$path")"); done
    t=$(printf '%s\n' "${times[@]}" | median)
    peak=$(peak_kb "$rkcheck" "${args[@]}" --format "$format" "$path")
    awk -v f="$f" -v fmt="$format" -v n="$findings" -v t="$t" -v p="$peak" 'BEGIN {
      printf "%-13s %-7s %12d %10.3f %14.0f %9.1f\n", f, fmt, n, t, n/t, p/1024 }'
  done
done
