#!/usr/bin/env bash
# The Debian package of a built tree: `cpack -G DEB` into a scratch directory, then its control
# fields, its files unpacked with `dpkg -x`, and the unpacked program's --version and --help.
# A sanitizer or Debug build must be refused by cpack; the test then reports itself skipped.
# Usage: deb.sh --cpack CPACK --build-dir DIR --version X.Y --libdir lib/vornic
#               --data-dir SOURCE/data --build-type TYPE --sanitize 0|1
set -euo pipefail

while [ $# -gt 0 ]; do
  case $1 in
    --cpack) cpack=$2 ;;
    --build-dir) build=$2 ;;
    --version) version=$2 ;;
    --libdir) libdir=$2 ;;
    --data-dir) data=$2 ;;
    --build-type) build_type=$2 ;;
    --sanitize) sanitize=$2 ;;
    *) echo "deb.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package: FAIL: $*" >&2
  exit 1
}

command -v dpkg-shlibdeps >/dev/null || fail "dpkg-shlibdeps is missing (Debian package dpkg-dev)"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (Debian package appstream)"

cpack_status=0
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  cpack_status=$?

refusal="vornic is packaged only from a Release or RelWithDebInfo build without sanitizers"
case "$sanitize:$build_type" in
  0:Release | 0:RelWithDebInfo) ;;
  *)
    [ "$cpack_status" -ne 0 ] ||
      fail "cpack packaged a build with VORNIC_SANITIZE=$sanitize, CMAKE_BUILD_TYPE='$build_type'"
    # CMake rewraps the message to its own width.
    tr -s '[:space:]' ' ' <"$work/cpack.log" | grep -qF "$refusal" ||
      fail "cpack failed, but not with its refusal:"$'\n'"$(cat "$work/cpack.log")"
    echo "package: SKIP: this build (VORNIC_SANITIZE=$sanitize," \
      "CMAKE_BUILD_TYPE='$build_type') is not packaged, only a Release or RelWithDebInfo one" \
      "without sanitizers; cpack refused it"
    exit 0
    ;;
esac
[ "$cpack_status" -eq 0 ] || fail "cpack -G DEB failed:"$'\n'"$(cat "$work/cpack.log")"

arch=$(dpkg --print-architecture)
deb="$work/out/vornic_${version}_${arch}.deb"
[ -f "$deb" ] ||
  fail "cpack made no $(basename "$deb"); it made: $(cd "$work/out" && ls -- *.deb 2>&1)"

# The control file: identity, and every package the program needs to start and to sound.
field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package=vornic" "Version=$version" "Architecture=$arch" "Section=sound"; do
  name=${expected%%=*}
  [ "$(field "$name")" = "${expected#*=}" ] ||
    fail "control field $name is '$(field "$name")', not '${expected#*=}'"
done
[ -n "$(field Maintainer)" ] || fail "the control file has no Maintainer"
[ -n "$(field Description)" ] || fail "the control file has no Description"

depends=$(field Depends)
# One dependency clause per line, with its alternatives ("a (>= 1) | b") kept together.
clauses=${depends//, /$'\n'}
# Each row: what the program needs, and an alternative that some clause must offer. The
# libraries come from dpkg-shlibdeps; the soundfont and the fonts are opened by name, so only
# the package's own declaration brings them.
while IFS='|' read -r need package; do
  grep -Eq "(^|\|) *${package}( |$)" <<<"$clauses" ||
    fail "Depends has no $package ($need):"$'\n'"$depends"
done <<'EOF'
the window|libqt6widgets6
the built-in synthesizer|libfluidsynth3
ALSA and JACK MIDI ports|librtmidi6
JACK|libjack-jackd2-0
the synthesizer's PulseAudio stream|libpulse0
the synthesizer's General MIDI soundfont|fluid-soundfont-gm
any other General MIDI soundfont|sf2-soundfont-gm
the window's Chinese labels|fonts-wqy-microhei
EOF

# Qt's Wayland plugin is a separate package; a Wayland desktop without it runs the window
# through XWayland, so the package recommends it.
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$(field Recommends)" ||
  fail "Recommends has no qt6-wayland: '$(field Recommends)'"

# Files belong to root in the archive, whoever built it.
owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = "root/root" ] || fail "files in the package are owned by: $owners"

# Exactly these files (f) and links (l), nothing left out and nothing stray. Only bin/vornic
# is a link: any other would point into the machine that built the package.
root="$work/root"
dpkg-deb -x "$deb" "$root"
actual=$(cd "$root" && find . ! -type d -printf '%y %P\n' | sort)
expected=$(sort <<EOF
l usr/bin/vornic
f usr/$libdir/vornic
f usr/$libdir/libvornic_devices.so
f usr/$libdir/tdhao.txt
f usr/$libdir/genmidi.txt
f usr/$libdir/haap.txt
f usr/share/applications/vornic.desktop
f usr/share/metainfo/io.github.vornic.vornic.metainfo.xml
f usr/share/icons/hicolor/scalable/apps/vornic.svg
f usr/share/icons/hicolor/64x64/apps/vornic.png
EOF
)
[ "$actual" = "$expected" ] ||
  fail "the package's files differ from the expected ones (< expected, > packaged):"$'\n'"$(
    diff <(echo "$expected") <(echo "$actual") | grep '^[<>]')"

# bin/vornic is a relative link, so it holds wherever the package root is.
link=$(readlink "$root/usr/bin/vornic")
[[ $link != /* ]] || fail "usr/bin/vornic links to the absolute path $link"
[ "$(readlink -f "$root/usr/bin/vornic")" = "$(readlink -f "$root/usr/$libdir/vornic")" ] ||
  fail "usr/bin/vornic links to $link, not to usr/$libdir/vornic"
[ -x "$root/usr/$libdir/vornic" ] || fail "usr/$libdir/vornic is not executable"
for binary in vornic libvornic_devices.so; do
  sections=$(readelf -S "$root/usr/$libdir/$binary") ||
    fail "readelf cannot read usr/$libdir/$binary"
  ! grep -q '\.debug_info' <<<"$sections" ||
    fail "usr/$libdir/$binary still carries its debugging sections"
done
for file in tdhao.txt genmidi.txt haap.txt; do
  cmp -s "$data/$file" "$root/usr/$libdir/$file" || fail "usr/$libdir/$file differs from data/$file"
done
cmp -s "$data/vornic.desktop" "$root/usr/share/applications/vornic.desktop" ||
  fail "the packaged desktop entry differs from data/vornic.desktop"

# The installed metadata as a software centre reads it: the metainfo's file name, its
# desktop entry and its icon, together.
report=$(appstreamcli validate-tree --no-net "$root" 2>&1) ||
  fail "appstreamcli validate-tree on the unpacked package:"$'\n'"$report"

# The unpacked program, through its link, as from a terminal with no display.
run_vornic() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    timeout 30 "$root/usr/bin/vornic" "$@" >"$work/out.txt" 2>&1
}
run_vornic --version || fail "vornic --version exited with $?:"$'\n'"$(cat "$work/out.txt")"
grep -qwF "$version" "$work/out.txt" ||
  fail "vornic --version does not name version $version:"$'\n'"$(cat "$work/out.txt")"
run_vornic --help || fail "vornic --help exited with $?:"$'\n'"$(cat "$work/out.txt")"
grep -qF -- "--device" "$work/out.txt" ||
  fail "vornic --help does not mention --device:"$'\n'"$(cat "$work/out.txt")"

echo "package: PASS"
