#!/usr/bin/env bash
# Fetches Debian's source package of libadplug (the FM chip cores the browser
# build compiles) with apt-get and unpacks it, Debian's patches applied, into
# DEST/adplug. The source entries are this system's own apt sources, copied
# with "Types: deb-src"; apt's state for them is kept in DEST, so the system's
# own lists are left as they are. The version is that of the installed
# libadplug-dev when there is one, so both builds use the same cores.
#
#   bash scripts/fetch-adplug-source.sh build-web
set -euo pipefail

dest="${1:?usage: fetch-adplug-source.sh DEST}"
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"
unpacked="$dest/adplug"

fail() {
    echo "fetch-adplug-source: $*" >&2
    exit 1
}

if [ -f "$unpacked/src/fmopl.c" ]; then
    echo "fetch-adplug-source: $unpacked is there already"
    exit 0
fi
command -v apt-get >/dev/null 2>&1 || fail "apt-get not found"
command -v dpkg-source >/dev/null 2>&1 || fail "dpkg-source not found (package dpkg-dev)"

apt_dir="$dest/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/download"
chmod -R a+rwX "$apt_dir"  # apt downloads as its own unprivileged user when it can

# deb822 files: every stanza of type deb again as deb-src.
found=0
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|$)/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
        "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    [ -s "$apt_dir/sources.list.d/$(basename "$f")" ] && found=1
done
# One-line files: every "deb" line again as "deb-src".
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
done
[ -s "$apt_dir/sources.list" ] && found=1
touch "$apt_dir/sources.list"
[ "$found" -eq 1 ] || fail "no apt sources of type deb found in /etc/apt"

apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
)
apt-get "${apt_options[@]}" -q update || fail "apt-get update of the source entries failed"

version="$(dpkg-query -W -f='${source:Version}' libadplug-dev 2>/dev/null || true)"
package="adplug${version:+=$version}"
(cd "$apt_dir/download" && apt-get "${apt_options[@]}" -q source --download-only "$package") ||
    fail "apt-get source $package failed"
dsc="$(ls "$apt_dir"/download/adplug_*.dsc | head -n 1)"
rm -rf "$unpacked"
dpkg-source --no-check -x "$dsc" "$unpacked" >/dev/null || fail "could not unpack $dsc"
[ -f "$unpacked/src/fmopl.c" ] || fail "$unpacked has no src/fmopl.c"
rm -rf "$apt_dir"
echo "fetch-adplug-source: unpacked $(basename "$dsc" .dsc) into $unpacked"
