#!/usr/bin/env bash
# Completes rkcheck command lines the way bash-completion does and compares what is offered.
#
# Usage: tests/package/completion.sh COMPLETION_FILE
bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || { echo "completion: bash-completion fehlt (.ci/install-deps test)"; exit 1; }
script=$(realpath "$1")
work=$(mktemp -d /tmp/rk-completion-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch abrechnung.txt aerzte.csv vorher.json
mkdir berichte
# shellcheck disable=SC1090
source "$bash_completion"
# shellcheck disable=SC1090
source "$script"

# offers WORD...: what is offered for the last word (the one being completed), sorted
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _rkcheck rkcheck "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}

fail=0
while IFS='|' read -r line want; do
  read -ra words <<<"$line"
  [[ $line == *' ' ]] && words+=("")
  got=$(offers "${words[@]}")
  [ "$got" = "$want" ] || { echo "completion: \"$line\" offers \"$got\", expected \"$want\""; fail=1; }
done <<'CASES'
rkcheck --fo|--format
rkcheck --ma|--manifest --max-per-code
rkcheck --max|--max-per-code
rkcheck --format |csv gcc json sarif text
rkcheck --format s|sarif
rkcheck --only |errors warnings
rkcheck --only w|warnings
rkcheck --hv |
rkcheck --reports |berichte
rkcheck --hv 123456 --quarter 201103 |abrechnung.txt aerzte.csv berichte vorher.json
rkcheck --hv 123456 ab|abrechnung.txt
rkcheck --fa|--fach --fail-on
rkcheck --fai|--fail-on
rkcheck --fail-on |any new
rkcheck --manifest |aerzte.csv berichte
rkcheck --baseline |berichte vorher.json
rkcheck --jobs |
rkcheck --manifest aerzte.csv |abrechnung.txt aerzte.csv berichte vorher.json
CASES
exit $fail
