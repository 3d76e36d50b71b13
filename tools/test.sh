#!/usr/bin/env bash
# Sets up, builds and runs every test twice: in the normal build with warnings
# as errors, then in the AddressSanitizer/UndefinedBehaviorSanitizer build;
# between the two, builds the Windows release and tests it under Wine.
# Runs headless under Xvfb when there is no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

export ALSOFT_DRIVERS=null
# The game remembers settings and records replays: keep the tests' own out of
# the home folder, in a scratch folder removed at the end.
scratch=$(mktemp -d /tmp/quillmarsh-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
run_headless() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"; fi
}

"$root/tools/setup.sh" build -DQUILLMARSH_WERROR=ON
run_headless ctest --test-dir build --output-on-failure -j2

# The Windows release, cross-built (its libraries once, then from the cache)
# and run under Wine beside the Linux build just tested.
"$root/tools/windows/build.sh"
bash "$root/tests/windows/wine_release.sh" "$root/build/quillmarsh" \
  "$root"/build-windows/Quillmarsh-*-windows-x86_64.zip "$root/build-windows/quillmarsh_platform_tests.exe"

"$root/tools/setup.sh" build-asan -DQUILLMARSH_WERROR=ON -DQUILLMARSH_SANITIZE=ON -DQUILLMARSH_BENCHMARKS=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
# Of the broken-asset cases, the sanitizers see the files replaced by noise, the
# ones most likely to upset a decoder; the missing and truncated files ran above.
run_headless ctest --test-dir build-asan --output-on-failure -j2 \
  -E 'BrokenAsset\..*_(missing|truncated)$'
