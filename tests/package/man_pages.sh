#!/usr/bin/env bash
# The manual pages render without a single warning of groff, and every option that
# rkcheck --help lists is described in rkcheck(1) and offered by the shell completion.
#
# Usage: tests/package/man_pages.sh RKCHECK MAN_DIR COMPLETION_FILE
set -uo pipefail
rkcheck=$1 mandir=$2 completion=$3
command -v groff >/dev/null || { echo "man_pages: groff fehlt (.ci/install-deps test)"; exit 1; }
fail=0
for page in "$mandir"/*.1; do
  # -k: the pages are UTF-8 (preconv, as man runs it)
  warnings=$(groff -k -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || { echo "man_pages: ${page##*/}: $warnings"; fail=1; }
done

options=$("$rkcheck" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || { echo "man_pages: rkcheck --help lists no option"; exit 1; }
in_page=$(grep -o -- '\\-\\-[a-z][a-z\\-]*' "$mandir/rkcheck.1" | sed 's/\\-/-/g' | sort -u)
in_completion=$(grep -o -- '--[a-z][a-z-]*' "$completion" | sort -u)
for o in $options; do
  grep -qx -- "$o" <<<"$in_page" || { echo "man_pages: rkcheck.1 does not describe $o"; fail=1; }
  grep -qx -- "$o" <<<"$in_completion" || { echo "man_pages: the completion does not offer $o"; fail=1; }
done
exit $fail
