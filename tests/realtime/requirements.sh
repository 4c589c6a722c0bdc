# Sourced: what a test that listens or looks needs, or it is skipped (status
# 77, which ctest reports as skipped).
#   require_tools TOOL...   every TOOL on the PATH
#   python_with MODULE      sets python to a python3 that imports MODULE
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
            exit 77
        fi
    done
}

python_with() {
    local candidate
    for candidate in python3 /usr/bin/python3; do
        if "$candidate" -c "import $1" >/dev/null 2>&1; then
            python="$candidate"
            return 0
        fi
    done
    echo "skipped: no python3 with $1 (scripts/setup.sh installs it)"
    exit 77
}
