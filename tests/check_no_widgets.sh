#!/bin/bash
# Fails when one of the given programs loads Qt Widgets, directly or through
# a library it loads: the programs of the libraries below the windows.
set -u
if [ $# -eq 0 ]; then
    echo "no programs to check" >&2
    exit 1
fi
status=0
for program in "$@"; do
    if [ ! -x "$program" ]; then
        echo "$program: not built" >&2
        status=1
        continue
    fi
    if ! libs=$(ldd "$program" 2>&1); then
        echo "$program: ldd failed: $libs" >&2
        status=1
        continue
    fi
    if grep -q 'libQt6Widgets' <<<"$libs"; then
        echo "$program loads Qt Widgets:" >&2
        grep 'libQt6Widgets' <<<"$libs" >&2
        status=1
    else
        echo "$program: no Qt Widgets"
    fi
done
exit $status
