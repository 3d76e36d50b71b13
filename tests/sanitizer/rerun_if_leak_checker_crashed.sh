#!/usr/bin/env bash
# Runs one test of the sanitizer build, and up to twice more while
# LeakSanitizer itself crashes in its check at exit ("LeakSanitizer has
# encountered a fatal error", after "Tracer caught signal 11"). That crash is
# the checker's own: it has come now and then at the exit of a process that
# opened a real window, and it says nothing about the game. A leak the
# checker reports, or any other failure, is passed on as it is.
set -uo pipefail

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs the command with both of its streams also copied to the log.
run() {
  : >"$log"
  { { "$@" | tee -a "$log"; } 2>&1 1>&3 | tee -a "$log" >&2; } 3>&1
}

for attempt in 1 2 3; do
  run "$@"
  status=$?
  [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" || break
  [ "$attempt" -lt 3 ] && echo "The leak checker crashed rather than the test; running the test again."
done
exit "$status"
