#!/bin/sh
# The fast paths of the checks against the rules: small generated files (valid, faulty, with the
# slips of a practice and an envelope), each also with a few hundred random edits.
#   rkdiff.sh RKGEN RKDIFF
set -eu
rkgen=$1
rkdiff=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$rkgen" --records 300 --seed 11 valid.txt
"$rkgen" --records 300 --faulty --seed 12 faulty.txt
"$rkgen" --records 300 --flaws --envelope --seed 13 flaws.txt
"$rkgen" --records 300 --lf --seed 14 lf.txt
"$rkdiff" --mutations 150 --seed "${RKDIFF_SEED:-1}" valid.txt faulty.txt flaws.txt lf.txt || {
  [ -f rkdiff-failure.txt ] && cp rkdiff-failure.txt "${TMPDIR:-/tmp}/rkdiff-failure.txt" &&
    echo "the file that showed it: ${TMPDIR:-/tmp}/rkdiff-failure.txt" >&2
  exit 1
}
