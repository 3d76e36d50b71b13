# Turns CHANGELOG.md into the Debian changelog the package carries as
# usr/share/doc/quillmarsh/changelog.gz, so the player's changelog is written
# once. Reads sections "## Unreleased" and "## VERSION - YYYY-MM-DD", newest
# first, each a list of "- " entries whose further lines are indented; text
# before the first section is the file's introduction and is left out. Stops
# with a message on anything else, so a slip in the file fails the build
# instead of reaching the package.
# Usage: awk -v package=NAME -v unreleased_version=VERSION \
#            -v maintainer="NAME <ADDRESS>" -f debian_changelog.awk CHANGELOG.md
# unreleased_version is the version the package has while "Unreleased" has
# entries. The output depends only on the input, for reproducible packages.

function fail(message) {
  printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
  failed = 1
  exit 1
}

# Day of the week (0 = Sunday) of a Gregorian date, by Sakamoto's method.
function weekday(year, month, day,    offsets) {
  split("0 3 2 5 0 3 5 1 4 6 2 4", offsets, " ")
  if (month < 3) year -= 1
  return (year + int(year / 4) - int(year / 100) + int(year / 400) + offsets[month] + day) % 7
}

# The date of a release as Debian writes it, at midnight UTC.
function debian_date(iso,    part, days, months) {
  split(iso, part, "-")
  split("Sun Mon Tue Wed Thu Fri Sat", days, " ")
  split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", months, " ")
  return sprintf("%s, %s %s %s 00:00:00 +0000", days[weekday(part[1] + 0, part[2] + 0, part[3] + 0) + 1],
                 part[3], months[part[2] + 0], part[1])
}

function add_entry(text) {
  entries[sections, ++entry_count[sections]] = text
}

/^## / {
  if (sections > 0 && entry_count[sections] == 0) fail("section \"" heading[sections] "\" has no entries")
  heading[++sections] = substr($0, 4)
  entry_count[sections] = 0
  if (heading[sections] == "Unreleased") {
    if (sections > 1) fail("\"Unreleased\" must be the first section")
    version[sections] = unreleased_version
  } else if (match(heading[sections], /^[0-9][0-9.]* - [0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]$/)) {
    version[sections] = substr(heading[sections], 1, index(heading[sections], " ") - 1)
    date[sections] = substr(heading[sections], length(heading[sections]) - 9)
  } else {
    fail("a section heading is \"## Unreleased\" or \"## VERSION - YYYY-MM-DD\"")
  }
  next
}
sections == 0 { next }
/^- / { add_entry(substr($0, 3)); next }
/^  +[^ ]/ {
  if (entry_count[sections] == 0) fail("an indented line outside an entry")
  sub(/^ +/, "")
  entries[sections, entry_count[sections]] = entries[sections, entry_count[sections]] " " $0
  next
}
/^$/ { next }
{ fail("a line that is neither a heading, an entry nor its continuation") }

# An entry as "  * ", its words wrapped within 76 columns under it.
function print_entry(text,    words, count, i, line) {
  count = split(text, words, " ")
  line = "  *"
  for (i = 1; i <= count; i++) {
    if (length(line) + 1 + length(words[i]) > 76 && line != "  *") {
      print line
      line = "   "
    }
    line = line " " words[i]
  }
  print line
}

END {
  if (failed) exit 1
  if (sections == 0) fail("no sections")
  if (entry_count[sections] == 0) fail("section \"" heading[sections] "\" has no entries")
  if (version[1] == "") fail("no version given for the \"Unreleased\" section")
  for (s = 1; s <= sections; s++) {
    # Not released yet: dated as the release before it, so the output does
    # not depend on the day it is built.
    if (heading[s] == "Unreleased") {
      distribution = "UNRELEASED"
      when = sections > 1 ? date[2] : "1970-01-01"
    } else {
      distribution = "unstable"
      when = date[s]
    }
    printf "%s (%s) %s; urgency=medium\n\n", package, version[s], distribution
    for (e = 1; e <= entry_count[s]; e++) print_entry(entries[s, e])
    printf "\n -- %s  %s\n", maintainer, debian_date(when)
    if (s < sections) print ""
  }
}
