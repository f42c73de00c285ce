#!/usr/bin/env bash
# Prints one line: how many tests a ctest run skipped, and why (from its LastTest.log).
set -euo pipefail
log=$1
# GoogleTest: "file:line: Skipped" then the reason, then "[  SKIPPED ] Suite.Name (0 ms)".
# Qt Test: "SKIP   : Class::slot() reason".
gtest=$(grep -cE '^\[  SKIPPED \] [A-Za-z0-9_]+\.[A-Za-z0-9_/]+ \(' "$log" || true)
qt=$(grep -cE '^SKIP   : ' "$log" || true)
reasons=$( { grep -A1 -E ': Skipped$' "$log" | grep -vE ': Skipped$|^--$' || true
             grep -E '^SKIP   : ' "$log" | sed -E 's/^SKIP   : [^ ]+\(\)[^ ]* //' || true
           } | sed -E 's/^ +//; /^$/d' | sort | uniq -c | sed -E 's/^ *([0-9]+) /\1 × /' |
           paste -sd ';' | sed 's/;/; /g')
if ((gtest + qt == 0)); then
  echo "Skipped: none."
else
  echo "Skipped: $gtest tests and $qt window-test functions ($reasons)."
fi
