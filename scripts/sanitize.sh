#!/usr/bin/env bash
# Builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test there. Any report fails the test that caused it.
# TESTS picks tests by a ctest regex (e.g. TESTS=Editor); other arguments are
# handed to ctest as they are (e.g. --repeat until-fail:3). JOBS limits the
# parallelism.
# CXX picks the compiler (e.g. CXX=clang++); another compiler than the default
# builds in its own tree, build-asan-<compiler>, unless BUILD_DIR names one.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --no-build || exit 1

cxx=${CXX:-}
dir=${BUILD_DIR:-build-asan${cxx:+-$(basename "$cxx")}}
compiler=()
[ -n "$cxx" ] && compiler=(-DCMAKE_CXX_COMPILER="$cxx")

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${compiler[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null || exit 1
cmake --build "$dir" -j "${JOBS:-$(nproc)}" || exit 1

# Qt is not built with frame pointers, so leak stacks stop at its first
# frame; add fast_unwind_on_malloc=0 to ASAN_OPTIONS for whole stacks (slow).
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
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
web='^(BrowserTest|ReportWindowTest)\.'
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
exit $status
