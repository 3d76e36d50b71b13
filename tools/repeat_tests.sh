#!/usr/bin/env bash
# Runs chosen tests N times in a row, optionally beside a busy loop on every
# core, and prints for each test how many runs passed and its slowest run. A
# suite people trust passes every time: this is how a flaky test is shown to
# be flaky, and a mend shown to hold.
#
# Usage: tools/repeat_tests.sh [options] [PATTERN...]
#   -n N          runs of each test (default 20)
#   -j J          tests run side by side, each its runs in a row (default 1)
#   --load        one busy loop a core for as long as the runs last
#   --build DIR   the build whose tests run (default build)
#   PATTERN       CTest names, as regular expressions matched whole
#                 (default: every end-to-end script, 'e2e\..*')
# The logs of failed runs are kept in a folder it names at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

runs=20 jobs=1 load=no build=build
patterns=()
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    --load) load=yes; shift ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "repeat_tests.sh: unknown option $1" >&2; exit 2 ;;
    *) patterns+=("$1"); shift ;;
  esac
done
# Listing the unit tests runs their binary, which needs a display.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" -n "$runs" -j "$jobs" \
    $([ "$load" = no ] || echo --load) --build "$build" "${patterns[@]}"
fi
[ ${#patterns[@]} -gt 0 ] || patterns=('e2e\..*')
[[ $runs =~ ^[1-9][0-9]*$ && $jobs =~ ^[1-9][0-9]*$ ]] ||
  { echo "repeat_tests.sh: -n and -j take whole numbers from 1" >&2; exit 2; }
[ -f "$build/CTestTestfile.cmake" ] ||
  { echo "repeat_tests.sh: no tests in $build (build it with tools/setup.sh $build)" >&2; exit 2; }

# The test names CTest knows, in its order, that match a pattern whole.
tests=()
while IFS= read -r name; do
  for pattern in "${patterns[@]}"; do
    if [[ $name =~ ^($pattern)$ ]]; then tests+=("$name"); break; fi
  done
done < <(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ ${#tests[@]} -gt 0 ] || { echo "repeat_tests.sh: no test matches ${patterns[*]}" >&2; exit 2; }

logs=$(mktemp -d /tmp/quillmarsh-repeat-XXXXXX)
# The busy loops run in sessions of their own, so that waiting for the tests
# never waits for them; their numbers are kept in a file to stop them by.
stop_load() { [ ! -s "$logs/loaders" ] || xargs kill <"$logs/loaders" 2>/dev/null || true; }
trap stop_load EXIT
if [ "$load" = yes ]; then
  for _ in $(seq 1 "$(nproc)"); do
    setsid -f bash -c 'echo $$ >>"$1"; while :; do :; done' loader "$logs/loaders"
  done
fi

export ALSOFT_DRIVERS=null
[ -n "${XDG_CONFIG_HOME:-}" ] || export XDG_CONFIG_HOME=$logs/config
[ -n "${XDG_DATA_HOME:-}" ] || export XDG_DATA_HOME=$logs/data

# Runs one test $runs times, writing "NAME PASSED SLOWEST" to its result file.
repeat_one() {
  local name=$1 passed=0 slowest=0 run start took log
  for run in $(seq 1 "$runs"); do
    log="$logs/$name.$run.log"
    start=$(date +%s.%N)
    if ctest --test-dir "$build" -R "^${name//./\\.}\$" --output-on-failure >"$log" 2>&1 &&
       grep -q '100% tests passed' "$log"; then
      passed=$((passed + 1))
      rm -f "$log"
    else
      echo "$name: run $run failed (log: $log)" >&2
    fi
    took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    slowest=$(awk -v a="$slowest" -v b="$took" 'BEGIN { print (b > a) ? b : a }')
  done
  echo "$name $passed $slowest" >"$logs/$name.result"
}

echo "repeating ${#tests[@]} test(s) $runs times, $jobs side by side, load: $load"
running=0
for name in "${tests[@]}"; do
  repeat_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait
stop_load

printf '%-40s %9s %12s\n' test passed "slowest (s)"
all=yes
for name in "${tests[@]}"; do
  read -r _ passed slowest <"$logs/$name.result"
  printf '%-40s %4s of %-3s %12s\n' "$name" "$passed" "$runs" "$slowest"
  [ "$passed" -eq "$runs" ] || all=no
done
if [ "$all" = yes ]; then
  rm -rf "$logs"
else
  echo "logs of the failed runs: $logs"
  exit 1
fi
