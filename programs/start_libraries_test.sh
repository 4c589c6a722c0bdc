#!/bin/sh
# The shared libraries a program loads for --help and for a short headless
# run: the C and C++ runtimes, libpng and zlib (and the sanitizers' in such a
# build). The window's and the video encoder's modules, libsndfile and the
# rest load only when a run uses them; libadplug is linked in.
#
#   start_libraries_test.sh PROGRAM...
set -u
allowed='^(linux-vdso\.so|ld-linux-x86-64\.so|libc\.so|libm\.so|libstdc\+\+\.so|libgcc_s\.so|libpng16\.so|libz\.so|libasan\.so|libubsan\.so)'
status=0
for program in "$@"; do
    for run in "--help" "--headless --max-seconds 0.01"; do
        # shellcheck disable=SC2086  # the run's words
        loaded=$(LD_DEBUG=files "$program" $run 2>&1 >/dev/null | sed -n 's/.*file=\([^ ]*\).*/\1/p' | sed 's|.*/||' | sort -u)
        if [ -z "$loaded" ]; then
            echo "$program $run: the loader reported no libraries"
            status=1
        fi
        for library in $loaded; do
            if ! echo "$library" | grep -Eq "$allowed"; then
                echo "$program $run loads $library"
                status=1
            fi
        done
    done
done
exit $status
