#!/usr/bin/env bash
# The AppStream metainfo and the desktop entry, through the validators that software centres
# and desktops use, and the few facts that tie the two to each other and to the build.
# Any error or warning fails; info and pedantic lines are shown but pass.
# Usage: metadata.sh <metainfo.xml> <desktop entry> <project version>
set -euo pipefail

metainfo=$1
desktop=$2
version=$3

fail() {
  echo "package: FAIL: $*" >&2
  exit 1
}

for tool in appstreamcli:appstream desktop-file-validate:desktop-file-utils; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is missing (Debian package ${tool#*:})"
done

# appstreamcli exits non-zero on warnings and errors alike.
if ! report=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1); then
  fail "appstreamcli validate --no-net $metainfo:"$'\n'"$report"
fi
echo "$report"

# desktop-file-validate exits non-zero only on errors; its warnings count here too.
report=$(desktop-file-validate "$desktop" 2>&1) ||
  fail "desktop-file-validate $desktop:"$'\n'"$report"
if grep -Eq '(error|warning):' <<<"$report"; then
  fail "desktop-file-validate $desktop:"$'\n'"$report"
fi
[ -z "$report" ] || echo "$report"

# The software centre starts the program through the desktop entry that the metainfo names.
launchable=$(grep -o '<launchable type="desktop-id">[^<]*</launchable>' "$metainfo" |
  sed 's/<[^>]*>//g') || true
[ "$launchable" = "$(basename "$desktop")" ] ||
  fail "the metainfo launches '$launchable', but the desktop entry is $(basename "$desktop")"
grep -q '<binary>vornic</binary>' "$metainfo" ||
  fail "the metainfo does not provide the binary vornic"
grep -qx 'Exec=vornic' "$desktop" || fail "the desktop entry does not start vornic"

# Releases are listed newest first; the newest is the version being built.
newest=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n 1 |
  sed 's/.*version="\([^"]*\)"/\1/') || true
[ "$newest" = "$version" ] ||
  fail "the metainfo's newest release is '$newest', the project's version is $version"

echo "package: PASS"
