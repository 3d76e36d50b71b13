#!/usr/bin/env bash
# Renders the manual page with every groff warning turned on (-ww), and through
# man(1) where it is installed, and fails on any message: a page that renders
# with warnings renders wrongly somewhere.
# Usage: tests/manpage_check.sh packaging/quillmarsh.6
set -euo pipefail
page=$1
fail=0
warnings=$(groff -man -ww -Tutf8 "$page" 2>&1 >/dev/null) || fail=1
if [ -n "$warnings" ] || [ $fail = 1 ]; then
  printf 'FAIL: groff -man -ww:\n%s\n' "$warnings" >&2
  exit 1
fi
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail=1
  if [ -n "$warnings" ] || [ $fail = 1 ]; then
    printf 'FAIL: man --warnings -l:\n%s\n' "$warnings" >&2
    exit 1
  fi
fi
# The NAME line is what whatis and apropos show.
if command -v lexgrog >/dev/null; then
  lexgrog "$page" >/dev/null || { echo "FAIL: lexgrog cannot read the NAME section" >&2; exit 1; }
fi
echo "PASS: $page renders without warnings"
