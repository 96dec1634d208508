#!/bin/sh
# defines.sh "<function>..." <program>...: checks that each program carries
# its own definition of every function named (code in the program itself,
# not a reference to a shared library).
set -u
functions=$1
shift
status=0
for program in "$@"; do
  defined=$(nm --defined-only --demangle "$program") || { echo "$program: unreadable"; status=1; continue; }
  for function in $functions; do
    if ! printf '%s\n' "$defined" | grep -q "^[0-9a-f]* T $function("; then
      echo "$program: does not define $function"
      status=1
    fi
  done
done
exit $status
