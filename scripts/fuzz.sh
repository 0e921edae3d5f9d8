#!/usr/bin/env bash
# A fuzzing campaign of one target: scripts/fuzz.sh NAME SECONDS
# (NAME as in fuzz/CMakeLists.txt, e.g. criteria). Builds the target in the
# clang sanitizer tree (build-asan-clang++/, the one `CXX=clang++
# scripts/sanitize.sh` uses; BUILD_DIR names another), then fuzzes from the
# seed corpus fuzz/corpus/NAME. Inputs that reach new code are kept in
# <tree>/fuzz/work/NAME; crashes, failed checks, hangs and leaks in
# <tree>/fuzz/findings/NAME; the log is <tree>/fuzz/logs/NAME.log. A finding
# does not end the campaign. Exit status 1 when there were any.
set -uo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: scripts/fuzz.sh NAME SECONDS}
seconds=${2:?usage: scripts/fuzz.sh NAME SECONDS}
dir=${BUILD_DIR:-build-asan-clang++}

source scripts/sanitize-env.sh
sanitize_configure "$dir" clang++ || exit 1
cmake --build "$dir" -j "${JOBS:-4}" --target "fuzz_$name" || exit 1

out=$dir/fuzz
mkdir -p "$out/work/$name" "$out/findings/$name" "$out/logs"
# shellcheck disable=SC2046
"$out/fuzz_$name" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 $(fuzz_options "$name") \
  -max_total_time="$seconds" -artifact_prefix="$out/findings/$name/" \
  "$out/work/$name" "fuzz/corpus/$name" >"$out/logs/$name.log" 2>&1
grep -E '^#[0-9]+: cov' "$out/logs/$name.log" | tail -n 1
found=$(find "$out/findings/$name" -type f | wc -l)
echo "$name: $found finding(s) in $out/findings/$name"
[ "$found" -eq 0 ]
