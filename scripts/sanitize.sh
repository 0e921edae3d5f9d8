#!/usr/bin/env bash
# Builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test there. Any report fails the test that caused it.
# TESTS picks tests by a ctest regex (e.g. TESTS=Editor); other arguments are
# handed to ctest as they are (e.g. --repeat until-fail:3). JOBS limits the
# parallelism.
# CXX picks the compiler (e.g. CXX=clang++); another compiler than the default
# builds in its own tree, build-asan-<compiler>, unless BUILD_DIR names one.
# With clang the fuzz targets are built as well and, after the tests, each
# runs over its seed corpus (fuzz/corpus/<target>, every input once), unless
# tests were picked.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --no-build || exit 1

cxx=${CXX:-}
dir=${BUILD_DIR:-build-asan${cxx:+-$(basename "$cxx")}}
source scripts/sanitize-env.sh
sanitize_configure "$dir" "$cxx" || exit 1
cmake --build "$dir" -j "${JOBS:-$(nproc)}" || exit 1
root=$PWD
cd "$dir"

status=0
# Runs the tests whose names match $1 (and TESTS, when set) with $2 added to
# ASAN_OPTIONS. ctest takes one -R only, so they are picked by name.
run_with() {
  local names
  names=$(ctest -N -R "$1" | sed -n 's/^ *Test *#[0-9]*: //p' | grep -E -- "${TESTS:-.}" | paste -sd'|')
  [ -z "$names" ] && return 0
  ASAN_OPTIONS="$ASAN_OPTIONS:$2" \
    ctest --output-on-failure -j "${JOBS:-$(nproc)}" -R "^(${names//./\\.})\$" "${args[@]}" || status=1
}
args=("$@")

# The web engine frees some of its own objects with a size that differs from
# the one they were made with, inside libQt6WebEngineCore. ASan cannot
# suppress that check by library, so only the tests that start the engine
# run without it.
web='^(BrowserTest\.|WebModule\.|ProgramWebPageTest\.|ReportWindowTest\.|ReportFaultTest\.|OnlineCommands\.BuyOnline|WindowLayout\.)'
# This test throws through Qt's delivery of a mouse event to check the
# application's last-resort catch. Qt is built without exception cleanup,
# so the event's copies in Qt's frames are never freed; it runs without the
# leak check.
thrown='^GuardTest\.AnExceptionLeavingAHandler'
# Every other check stays on for both.

pick=()
[ -n "${TESTS:-}" ] && pick=(-R "$TESTS")
ctest --output-on-failure -j "${JOBS:-$(nproc)}" -E "$web|$thrown" "${pick[@]}" "$@" || status=1
run_with "$web" new_delete_type_mismatch=0
run_with "$thrown" detect_leaks=0

cd "$root"
if [ -f "$dir/fuzz/targets.txt" ] && [ $# -eq 0 ] && [ -z "${TESTS:-}" ]; then
  while read -r t; do
    log=$dir/fuzz/corpus-$t.log
    # shellcheck disable=SC2046
    if "$dir/fuzz/fuzz_$t" -runs=0 $(fuzz_options "$t") "fuzz/corpus/$t" >"$log" 2>&1; then
      echo "fuzz corpus $t: passed"
    else
      echo "fuzz corpus $t: FAILED ($log)"
      tail -n 40 "$log"
      status=1
    fi
  done <"$dir/fuzz/targets.txt"
fi
exit $status
