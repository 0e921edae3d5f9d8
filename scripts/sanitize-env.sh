# Sourced by scripts/sanitize.sh and scripts/fuzz.sh: how a sanitizer tree is
# configured, the options of the fuzz targets, and the settings of the
# programs run there.
sanitize_flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

# Configures tree $1 with compiler $2 (empty: the default one). With clang
# the fuzz targets are built too (fuzz/); other compilers skip them. ccache is
# chosen when the tree is made: turning it on later would rebuild everything.
# Line tables are all a sanitizer report needs for its file:line stacks;
# full debug information would make the objects and links several times
# bigger. lld links the many test programs faster than the default linker.
# The benchmarks are not built there (they are never run by the tests).
sanitize_configure() {
  local dir=$1 cxx=${2:-} extra=() link=$sanitize_flags
  [ -n "$cxx" ] && extra+=(-DCMAKE_CXX_COMPILER="$cxx")
  [ ! -f "$dir/CMakeCache.txt" ] && command -v ccache >/dev/null && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  command -v ld.lld >/dev/null && link+=" -fuse-ld=lld"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCENECASE_FUZZ=ON -DSCENECASE_BENCH=OFF \
    "${extra[@]}" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="$sanitize_flags" -DCMAKE_EXE_LINKER_FLAGS="$link" >/dev/null
}

# The libFuzzer options of a target: page-sized inputs for the page and file
# readers, so one that is slow on long input shows; a longer time limit for
# the targets that derive password keys (one derivation of the most rounds
# a file may ask for takes seconds in this build, a tenth of that in a
# release build).
fuzz_options() {
  local maxlen=8192 timeout=1
  case $1 in
    imdb_pages|shop_pages|report_fill|import_text|title_file|print_layout|covershot_index) maxlen=65536 ;;
  esac
  case $1 in
    reference_db|open_collection|collection_password) timeout=10 ;;
  esac
  echo "-max_len=$maxlen -timeout=$timeout -rss_limit_mb=2048"
}

# Qt is not built with frame pointers, so leak stacks stop at its first
# frame; add fast_unwind_on_malloc=0 to ASAN_OPTIONS for whole stacks (slow).
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
