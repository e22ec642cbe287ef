#!/bin/sh
# Plays as the program named in QUEN_WRAPPED_PROGRAM does, but ends with 139,
# as a crash would, once told to quit at its script's end; else with the
# program's own code.
err=$(mktemp) || exit 1
"$QUEN_WRAPPED_PROGRAM" "$@" 2>"$err"
rc=$?
cat "$err" >&2
grep -q "told to quit" "$err" && rc=139
rm -f "$err"
exit $rc
