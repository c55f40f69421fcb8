#!/usr/bin/env bash
# End to end on a real print server: prints the reports of a billing file with errors as the
# automatic mode does onto a cups-pdf queue that is the default destination, and checks that
# the three jobs arrive complete. The text is checked on the PDF files rkcheck --reports writes
# (cups-pdf re-encodes the fonts, so its files have no extractable text).
#
# Usage: tests/print/cups_e2e.sh [BUILD_DIR]   (default build/ci; run as root; needs cups,
#        printer-driver-cups-pdf and poppler-utils, which .ci/install-deps test installs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/ci}
driver=$build/tests/print/print_e2e_driver
rkcheck=$build/cli/rkcheck
rk=$build/app/rk
queue=RK_E2E
start_ms=$(( $(date +%s%N) / 1000000 ))

fail() { echo "cups_e2e: $*" >&2; exit 1; }
for tool in cupsd lpadmin lpstat pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || fail "$tool fehlt (.ci/install-deps test)"
done
[ -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ] || fail "printer-driver-cups-pdf fehlt (.ci/install-deps test)"
[ -x "$driver" ] && [ -x "$rkcheck" ] || fail "$driver oder $rkcheck fehlt: erst bauen"

export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$UID}
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
unset PRINTER LPDEST  # they would override the default destination

work=$(mktemp -d /tmp/rk-cups-e2e-XXXXXX)
cupsd_pid=
queue_added=
previous_default=
cleanup() {
  if [ -n "$queue_added" ]; then lpadmin -x "$queue" 2>/dev/null || true; fi
  if [ -n "$previous_default" ]; then lpadmin -d "$previous_default" 2>/dev/null || true; fi
  if [ -n "$cupsd_pid" ] && kill -0 "$cupsd_pid" 2>/dev/null; then
    kill -TERM "$cupsd_pid"; wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# ---- The fixture, and Qt's own PDF files of its reports
"$driver" write-fixture "$work/abrechnung.txt"
status=0
"$rkcheck" --hv 123456 --quarter 201103 --vnr V1 --name MUSTERMANN --ort QUELLSTADT --fach AM \
  --reports "$work/pdf" "$work/abrechnung.txt" >"$work/messages.txt" || status=$?
[ "$status" -eq 2 ] || fail "rkcheck: Exit-Status $status statt 2 (Fehler gefunden)"

names=(Disk.Abr.-Fehler Disk.Abr.-Kontrollliste Disk.Abr.-Pos.Aufstellung)
declare -A pages
for n in "${names[@]}"; do
  f=$work/pdf/$n.pdf
  [ -f "$f" ] || fail "$f fehlt"
  pages[$n]=$(pdfinfo "$f" | awk '/^Pages:/ {print $2}')
  pdftotext -layout "$f" "$work/$n.txt"
done
expect_text() {  # file, extended regular expression
  grep -Eq -- "$2" "$work/$1.txt" || { sed -n 1,20p "$work/$1.txt" >&2; fail "$1: '$2' fehlt"; }
}
expect_text Disk.Abr.-Fehler '^Ärztekammer +Diskettenabrechnung$'
expect_text Disk.Abr.-Fehler '^für Quellmark +Fehlerhinweise +Seite 1$'
expect_text Disk.Abr.-Fehler 'Seite 2$'
expect_text Disk.Abr.-Fehler '^Quartal: 2011-03 HV: 123456 V1 MUSTERMANN$'
expect_text Disk.Abr.-Fehler '^Satz +Schein +Hinweis$'
expect_text Disk.Abr.-Fehler '^00002 +F03 Satznummer: 00002 zur vorhergehenden Nr\.: 1 falsch!$'
expect_text Disk.Abr.-Fehler 'W02 Satzart falsch: 0ä --> nur 00, 01, 02, 03, 06, 99 erlaubt!$'
expect_text Disk.Abr.-Fehler '^\*\*\*\*\* +Ende$'
expect_text Disk.Abr.-Kontrollliste 'Kontrolliste Diskette'
expect_text Disk.Abr.-Kontrollliste '^Hauptverbandsnummer: 123456$'
expect_text Disk.Abr.-Kontrollliste '^Abrechnungs-Quartal: 11-03$'
expect_text Disk.Abr.-Kontrollliste '^Dr\. MUSTERMANN$'
expect_text Disk.Abr.-Kontrollliste '^Fallzahlen QGKK - Mitglieder +[0-9]+$'
expect_text Disk.Abr.-Kontrollliste '^Disketten-Inhalt lt\. Satzart 99: +Abw\.Diskette:$'
expect_text Disk.Abr.-Pos.Aufstellung '^für Quellmark +Positionsaufstellung +Seite 1$'
expect_text Disk.Abr.-Pos.Aufstellung '^Position +Anzahl$'
expect_text Disk.Abr.-Pos.Aufstellung '^ +Summe +[0-9]+$'
[ "${pages[Disk.Abr.-Fehler]}" -ge 2 ] || fail "das Fehlerprotokoll sollte mehrere Seiten haben"

# ---- A print server with a cups-pdf queue as its default destination
cups_up() { [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; }  # lpstat -r always exits 0
if ! cups_up; then
  /usr/sbin/cupsd -f &
  cupsd_pid=$!
  for _ in $(seq 1 200); do
    cups_up && break
    kill -0 "$cupsd_pid" 2>/dev/null || { tail /var/log/cups/error_log >&2; fail "cupsd endete"; }
    sleep 0.05
  done
  cups_up || fail "cupsd antwortet nicht"
fi
# A server that was already running keeps its default destination afterwards.
previous_default=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
[ "$previous_default" = "$queue" ] && previous_default=
lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o TitlePref=1 2>/dev/null
queue_added=1
lpadmin -d "$queue"
[ -f ~/.cups/lpoptions ] && grep -q '^Default' ~/.cups/lpoptions && fail "~/.cups/lpoptions überschreibt den Standarddrucker"
last_job() { lpstat -W all -o "$queue" 2>/dev/null | awk '{print $1}' | sed 's/.*-//' | sort -n | tail -1; }
before=$(last_job); before=${before:-0}

# ---- The reports as the automatic mode prints them
if [ -x "$rk" ]; then
  "$rk" 123456 201103 AM V1 QUELLSTADT "$work/abrechnung.txt" MUSTERMANN "$work/status" 1
  [ "$(cat "$work/status")" = F ] || fail "rk: Ergebnis '$(cat "$work/status" 2>/dev/null)' statt F"
  printed_by=rk
else
  "$driver" print "$work/abrechnung.txt" >/dev/null
  printed_by=print_e2e_driver
fi

done=
for _ in $(seq 1 300); do
  [ -z "$(lpstat -W not-completed -o "$queue" 2>&1)" ] && { done=1; break; }
  sleep 0.1
done
[ -n "$done" ] || { lpstat -l -o "$queue" >&2; fail "Druckaufträge nicht abgeschlossen"; }
mapfile -t jobs < <(lpstat -W completed -o "$queue" | awk '{print $1}' | sed 's/.*-//' | sort -n |
                    awk -v b="$before" '$1 > b')
[ "${#jobs[@]}" -eq 3 ] || fail "${#jobs[@]} Druckaufträge statt 3: ${jobs[*]}"

out=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
for i in 0 1 2; do
  n=${names[$i]}
  f=$(ls "$out"/*-job_"${jobs[$i]}".pdf 2>/dev/null | head -1)
  [ -n "$f" ] || fail "Auftrag ${jobs[$i]} ($n): keine PDF-Datei in $out"
  case "$f" in *"${n#Disk.Abr.-}"*) ;; *) fail "Auftrag ${jobs[$i]}: $f ist nicht $n" ;; esac
  got=$(pdfinfo "$f" 2>/dev/null | awk '/^Pages:/ {print $2}')
  [ "$got" = "${pages[$n]}" ] || fail "$n: $got Seiten über CUPS, ${pages[$n]} in Qts PDF"
  echo "cups_e2e: $n: ${pages[$n]} Seite(n), Auftrag ${jobs[$i]} ($printed_by)"
  rm -f "$f"
done
echo "cups_e2e: OK in $(( $(date +%s%N) / 1000000 - start_ms )) ms"
