#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks that exactly the expected files are there,
# then runs both programs from that prefix while the build and source folders are covered by
# empty folders (a private mount namespace), so that nothing of them can be read at run time.
#
# Usage: [CMAKE=cmake] tests/package/install_tree.sh BUILD_DIR SOURCE_DIR
# Exit 77 (skipped) where no private mount namespace can be made (not root).
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
fail() { echo "install_tree: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/rk-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
case $work/ in "$build"/* | "$src"/*) fail "$work liegt im Build- oder Quellverzeichnis" ;; esac
prefix=$work/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/rk
  bin/rkcheck
  libexec/rk/rkcheck-reports.so
  share/applications/rk.desktop
  share/bash-completion/completions/rkcheck
  share/doc/rk/changelog.gz
  share/doc/rk/copyright
  share/doc/rk/examples/abrechnung_2011_3.txt
  share/man/man1/rk.1.gz
  share/man/man1/rkcheck.1.gz
)
for size in 16 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/rk.png"); done
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed files differ from the expected ones (- expected, + installed)"

# A private namespace copies the mounts without passing new ones back. Inside a chroot the
# root is no mount point and unshare cannot make it private; there it is enough that nothing
# is shared already.
ns=(unshare --mount)
if ! unshare --mount true 2>/dev/null; then
  if unshare --mount --propagation unchanged true 2>/dev/null && ! grep -q ' shared:' /proc/self/mountinfo; then
    ns=(unshare --mount --propagation unchanged)
  else
    echo "install_tree: skipped, no private mount namespace (needs root)"
    exit 77
  fi
fi

sample=$prefix/share/doc/rk/examples/abrechnung_2011_3.txt
# shellcheck disable=SC2016
"${ns[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PRINTER=rk-test-ohne-drucker \
  bash -c '
set -u
build=$1 src=$2 prefix=$3 sample=$4 work=$5
fail() { echo "install_tree: $*" >&2; exit 1; }
for dir in "$build" "$src"; do mount -t tmpfs -o size=1m,mode=0755 rk-hidden "$dir" || fail "cannot cover $dir"; done
[ ! -e "$build/CMakeCache.txt" ] || fail "the build folder is still visible"
cd "$work" || exit 1

version=$("$prefix/bin/rkcheck" --version) || fail "rkcheck --version: exit $?"
[[ $version == "rkcheck "[0-9]* ]] || fail "rkcheck --version: $version"

"$prefix/bin/rkcheck" --hv 123456 --quarter 201103 "$sample" >out.txt 2>err.txt
st=$?
[ "$st" = 2 ] || fail "rkcheck on the sample: exit $st (expected 2): $(cat err.txt)"
[ "$(wc -l <out.txt)" = 4 ] && grep -q "^00041 00013 F32 " out.txt || fail "rkcheck on the sample wrote: $(cat out.txt)"
# The reports come from the module the installation put into libexec.
"$prefix/bin/rkcheck" --hv 123456 --quarter 201103 --reports "$work/berichte" "$sample" >/dev/null 2>err.txt
st=$?
[ "$st" = 2 ] && [ -f "$work/berichte/Disk.Abr.-Kontrollliste.pdf" ] ||
  fail "rkcheck --reports from $prefix: exit $st: $(cat err.txt)"

# The automatic mode without a display, with a printer that does not exist.
"$prefix/bin/rk" 123456 201103 AM V1 Wien "$sample" "Dr. Muster" "$work/fehler.txt" 1 2>rk-err.txt
st=$?
[ "$st" = 0 ] || fail "rk in automatic mode: exit $st: $(cat rk-err.txt)"
[ "$(cat fehler.txt 2>/dev/null)" = F ] || fail "rk in automatic mode wrote \"$(cat fehler.txt 2>/dev/null)\" (expected F): $(cat rk-err.txt)"
' install_tree "$build" "$src" "$prefix" "$sample" "$work"
echo "install_tree: ${#expected[@]} files installed, rkcheck and rk run from $prefix without the build"
