# Sourced by the set-up scripts: installs the Debian packages that are
# missing, with apt-get (apt-get update once, only then; sudo when not root).
# The script that sources it defines fail MESSAGE.
#
#   install_missing setup build-essential cmake ...

installed() {
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" = "installed" ]
}

# install_missing WHO PACKAGE...: WHO names the script in its messages.
install_missing() {
    local who="$1"
    shift
    command -v dpkg-query >/dev/null 2>&1 ||
        fail "this is not a Debian system (no dpkg-query); install by hand: $*"
    local missing=() p
    for p in "$@"; do
        installed "$p" || missing+=("$p")
    done
    [ "${#missing[@]}" -gt 0 ] || return 0
    echo "$who: installing ${missing[*]}"
    command -v apt-get >/dev/null 2>&1 || fail "apt-get not found; install by hand: ${missing[*]}"
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || fail "not root and no sudo; as root, run: apt-get install ${missing[*]}"
        as_root=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update || fail "apt-get update failed"
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
        fail "could not install: ${missing[*]}"
    for p in "${missing[@]}"; do
        installed "$p" || fail "package $p is still not installed"
    done
}
