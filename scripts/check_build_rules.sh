#!/usr/bin/env bash
# Fails when a generated file is the target of a rule in more than one
# Makefile target (build.make) of BUILD_DIR: a parallel make would run that
# rule several times at once, each run writing the same file. Only the
# targets of the current configuration count (CMake leaves the folders of
# targets that moved elsewhere in a build tree that was configured before).
#
#   bash scripts/check_build_rules.sh build
set -euo pipefail
build="${1:?usage: check_build_rules.sh BUILD_DIR}"
targets="$build/CMakeFiles/TargetDirectories.txt"
[ -f "$targets" ] || { echo "check_build_rules: no $targets (not a configured CMake build?)" >&2; exit 1; }
makefiles=()
while IFS= read -r dir; do
    [ -f "$dir/build.make" ] && makefiles+=("$dir/build.make")
done <"$targets"
[ "${#makefiles[@]}" -gt 0 ] || { echo "check_build_rules: no build.make under $build (not a Makefile build?)" >&2; exit 1; }
dups=$(for f in "${makefiles[@]}"; do grep -oE '^[^ #:$][^:]*\.[A-Za-z0-9]+:' "$f" | sort -u; done | sort | uniq -d)
if [ -n "$dups" ]; then
    echo "check_build_rules: these files have rules in more than one make target:" >&2
    printf '  %s\n' $dups >&2
    exit 1
fi
echo "check_build_rules: every generated file has one rule (${#makefiles[@]} make targets)"
