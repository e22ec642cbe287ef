#!/bin/sh
# Runs COMMAND [ARG...] with its standard output on a pipe whose reader has
# gone, so that its first write there breaks the pipe, and says what it ended
# with (141: SIGPIPE ended it). Exits with the command's own code.
#   broken_pipe.sh COMMAND [ARG...]
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkfifo "$work/pipe" || exit 1
exec 3<>"$work/pipe"  # a reader, so that the writing end opens at once
exec 4>"$work/pipe"
exec 3<&-             # and none any more
"$@" >&4 4>&-
code=$?
echo "ended with $code"
exit $code
