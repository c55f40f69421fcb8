#!/usr/bin/env bash
# Installs the Debian package the way a user's machine does (apt resolves its dependencies),
# runs both programs from the installed files, purges the package again and checks that it left
# no file behind and took none away.
#
# Usage: tests/package/deb_roundtrip.sh PACKAGE.deb   (as root; installs and removes "rk")
set -euo pipefail
deb=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
fail() { echo "deb_roundtrip: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "braucht root"
apt_get() { apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@" >/dev/null; }

# An "rk" of an earlier run would be taken for the machine's own files.
if dpkg-query -W -f='${db:Status-Abbrev}' rk 2>/dev/null | grep -q '^.[^n]'; then apt_get purge rk; fi

work=$(mktemp -d /tmp/rk-deb-XXXXXX)
installed=0
# A failed check must not leave the package on the machine.
cleanup() {
  ((installed)) && apt_get purge rk
  rm -rf "$work"
}
trap cleanup EXIT
snapshot() {
  find /usr /etc /opt /srv /var/lib -xdev \
    \( -path /var/lib/apt/lists -o -path /var/lib/dpkg/updates -o -path /var/lib/dpkg/triggers \) -prune \
    -o -print 2>/dev/null | grep -v -e '^/var/lib/dpkg/.*-old$' | sort
}
snapshot >"$work/before"

installed=1
apt_get install "$deb" || fail "apt-get install $deb failed"
echo "deb_roundtrip: installed $(dpkg-query -W -f='${Package} ${Version}, depends on ${Depends}' rk)"

version=$(rkcheck --version) || fail "rkcheck --version: exit $?"
echo "deb_roundtrip: $version"
sample=/usr/share/doc/rk/examples/abrechnung_2011_3.txt
set +e
(cd "$work" && rkcheck --hv 123456 --quarter 201103 "$sample") >"$work/out.txt"
st=$?
set -e
[ "$st" = 2 ] && grep -q '^00041 00013 F32 ' "$work/out.txt" || fail "rkcheck on $sample: exit $st: $(cat "$work/out.txt")"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PRINTER=rk-test-ohne-drucker \
  rk 123456 201103 AM V1 Wien "$sample" "Dr. Muster" fehler.txt 1 2>/dev/null) || fail "rk in automatic mode: exit $?"
[ "$(cat "$work/fehler.txt" 2>/dev/null)" = F ] || fail "rk in automatic mode wrote \"$(cat "$work/fehler.txt" 2>/dev/null)\", expected F"
echo "deb_roundtrip: rkcheck and rk (automatic mode, no display) ran from the installed files"

installed=0
apt_get purge rk || fail "apt-get purge rk failed"
snapshot >"$work/after"
# Files of packages that apt installed as dependencies stay; anything else that is new was left
# behind by rk.
left=()
while IFS= read -r path; do
  dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
done < <(comm -13 "$work/before" "$work/after")
gone=$(comm -23 "$work/before" "$work/after")
[ ${#left[@]} = 0 ] || fail "left behind after purge: ${left[*]}"
[ -z "$gone" ] || fail "gone after purge: $gone"
echo "deb_roundtrip: purged, no file left behind ($(wc -l <"$work/after") files compared)"
