#!/usr/bin/env bash
# Checks packaging/debian_changelog.awk, which makes the package's Debian
# changelog from CHANGELOG.md: the repository's own changelog converts into
# entries dpkg reads, with versions, dates and days of the week right and no
# line Debian finds too long; and each kind of slip in the file stops the
# conversion with its message.
# Usage: tests/e2e/changelog.sh [BUILD_DIR/quillmarsh] (the program is not used)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
converter=$source_dir/packaging/debian_changelog.awk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

convert() {
  awk -v package=quillmarsh -v unreleased_version=9.9.9+unreleased \
      -v maintainer="Someone <someone@example.org>" -f "$converter" "$1"
}

# The repository's changelog: one Debian entry per section, in order, the
# unreleased one first when there is one.
convert "$source_dir/CHANGELOG.md" >"$work/changelog" || fail "CHANGELOG.md does not convert"
expected=$(sed -n 's/^## Unreleased$/9.9.9+unreleased/p; s/^## \([^ ]*\) - .*/\1/p' "$source_dir/CHANGELOG.md")
versions=$(dpkg-parsechangelog -l "$work/changelog" --all --format rfc822 2>"$work/dpkg.log" | sed -n "s/^Version: //p")
[ ! -s "$work/dpkg.log" ] || { cat "$work/dpkg.log" >&2; fail "dpkg-parsechangelog complains"; }
[ "$versions" = "$expected" ] || fail "entries $(echo $versions), expected $(echo $expected)"
awk 'length($0) >= 80 { print FILENAME ":" FNR ": " $0; long = 1 } END { exit long }' "$work/changelog" ||
  fail "lines of 80 columns or more"

# Dates written as Debian does, the day of the week included: around the turn
# of a year, in a leap year's February and a century that is not a leap year.
cat >"$work/dates.md" <<'EOF'
## 3.0.0 - 2100-03-01
- After a century that has no 29 February.
## 2.0.0 - 2028-02-29
- On a leap day.
## 1.1.0 - 2027-01-01
- On New Year's Day, with an entry long enough to be wrapped onto a second line
  and a third one as well, since Debian wants each line of the changelog
  shorter than eighty columns.
## 1.0.0 - 2026-12-15
- The first.
EOF
convert "$work/dates.md" >"$work/dates" || fail "the dated changelog does not convert"
for date in 2100-03-01 2028-02-29 2027-01-01 2026-12-15; do
  expected_date=$(LC_ALL=C date -u -R -d "$date")
  grep -qx -- " -- Someone <someone@example.org>  $expected_date" "$work/dates" ||
    fail "no entry dated $expected_date: $(grep '^ -- ' "$work/dates")"
done
[ "$(grep -c '^    [^ ]' "$work/dates")" = 2 ] || fail "the long entry is not wrapped in three lines: $(cat "$work/dates")"
awk 'length($0) >= 80 { long = 1 } END { exit long }' "$work/dates" || fail "lines of 80 columns or more"

# Slips in the file, each with the start of its message.
cases=(
  $'## 1.0.0 - 15 December 2026\n- Wrong date.'                 'a section heading is'
  $'## 1.0.0\n- No date.'                                         'a section heading is'
  $'## 1.0.0 - 2026-12-15\n- One.\n## Unreleased\n- Late.'       '"Unreleased" must be the first section'
  $'## Unreleased\n## 1.0.0 - 2026-12-15\n- One.'                'section "Unreleased" has no entries'
  $'## 1.0.0 - 2026-12-15\n- One.\n## 0.9.0 - 2026-11-01'        'section "0.9.0 - 2026-11-01" has no entries'
  $'## 1.0.0 - 2026-12-15\nA paragraph instead of an entry.'    'a line that is neither a heading'
  $'## 1.0.0 - 2026-12-15\n  indented before any entry'          'an indented line outside an entry'
  $'# Changelog\n\nOnly an introduction.'                         'no sections'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  printf '%s\n' "${cases[i]}" >"$work/broken.md"
  if convert "$work/broken.md" >/dev/null 2>"$work/message"; then
    fail "converted a changelog it should refuse: ${cases[i]}"
  fi
  grep -qF -- "${cases[i + 1]}" "$work/message" ||
    fail "for ${cases[i]@Q} expected \"${cases[i + 1]}\", got: $(cat "$work/message")"
done
echo "PASS: CHANGELOG.md converts into a Debian changelog; slips in it are refused"
