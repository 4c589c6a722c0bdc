#!/usr/bin/env bash
# Sets up the browser build and builds it into build-web/ (the page in
# build-web/web/). Needs the native build first (its converters make the
# programs' data), so it runs scripts/setup.sh, then installs what the
# browser build needs when it is missing (Debian's emscripten, chromium for
# the test, dpkg-dev, node and npm), fetches libadplug's source package with
# apt-get (scripts/fetch-adplug-source.sh), builds with emcc, and installs
# the test's DevTools client from npm into build-web/web-test/. Nothing else
# is downloaded: no emscripten ports, no SDK, no browser.
#
#   bash scripts/setup-web.sh && scripts/serve-web
#   node build-web/web-test/page_test.mjs build-web/web build/bin
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
web="$root/build-web"

fail() {
    echo "setup-web: $*" >&2
    exit 1
}

# shellcheck source=scripts/debian_packages.sh
. "$root/scripts/debian_packages.sh"

bash "$root/scripts/setup.sh" || fail "the native build failed"

web_packages=(emscripten chromium dpkg-dev)
# Any node and npm will do (Node 18 or later), Debian's or not.
command -v node >/dev/null 2>&1 || web_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
install_missing setup-web "${web_packages[@]}"

bash "$root/scripts/fetch-adplug-source.sh" "$web" || fail "could not fetch libadplug's source"

# Debian's emscripten finds its JavaScript modules there whatever node runs it.
export NODE_PATH=/usr/share/nodejs
jobs="$(nproc 2>/dev/null || echo 2)"
emcmake cmake -S "$root" -B "$web" -DCMAKE_BUILD_TYPE=Release \
    -DXP_NATIVE_BUILD="$root/build" -DXP_ADPLUG_SOURCE="$web/adplug" || fail "configure failed"
cmake --build "$web" -j "$jobs" || fail "build failed"

test_dir="$web/web-test"
if [ ! -d "$test_dir/node_modules/puppeteer-core" ] ||
    [ "$test_dir/package-lock.json" -nt "$test_dir/node_modules/.package-lock.json" ]; then
    (cd "$test_dir" && npm ci --no-audit --no-fund) || fail "npm ci of the browser test's client failed"
fi
echo "setup-web: built into $web (the page in $web/web; scripts/serve-web serves it)"
