#!/usr/bin/env bash
# Builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test there. Any report fails the test that caused it.
# Arguments are handed to ctest (e.g. -R Editor). JOBS limits the parallelism.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --no-build || exit 1

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null || exit 1
cmake --build build-asan -j "${JOBS:-$(nproc)}" || exit 1

# Qt is not built with frame pointers, so leak stacks stop at its first
# frame; add fast_unwind_on_malloc=0 to ASAN_OPTIONS for whole stacks (slow).
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
cd build-asan

# The web engine frees some of its own objects with a size that differs from
# the one they were made with, inside libQt6WebEngineCore. ASan cannot
# suppress that check by library, so only the tests that start the engine
# run without it; every other check stays on for them too.
web='^(BrowserTest|ReportWindowTest)\.'
status=0
ctest --output-on-failure -j "${JOBS:-$(nproc)}" -E "$web" "$@" || status=1
ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0" \
  ctest --output-on-failure -j "${JOBS:-$(nproc)}" -R "$web" "$@" || status=1
exit $status
