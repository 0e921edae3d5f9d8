#!/usr/bin/env bash
# Builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, with the fuzz targets) and runs every test there, then each fuzz
# target over its seed corpus. Any report fails the test or target that
# caused it. Arguments are handed to ctest (e.g. -R Editor; the corpus runs
# are then left out). JOBS limits the parallelism.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --no-build || exit 1

source scripts/sanitize-env.sh
sanitize_configure || exit 1
cmake --build build-asan -j "${JOBS:-$(nproc)}" || exit 1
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
cd ..

# Every fuzz target over its seed corpus, each input run once.
if [ $# -eq 0 ]; then
  mkdir -p build-asan/fuzz/logs
  while read -r t; do
    log=build-asan/fuzz/logs/corpus-$t.log
    # shellcheck disable=SC2046
    if build-asan/fuzz/fuzz_$t -runs=0 $(fuzz_options "$t") "fuzz/corpus/$t" >"$log" 2>&1; then
      echo "fuzz corpus $t: passed"
    else
      echo "fuzz corpus $t: FAILED"
      tail -n 40 "$log"
      status=1
    fi
  done <build-asan/fuzz/targets.txt
fi
exit $status
