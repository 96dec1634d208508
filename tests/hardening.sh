#!/bin/sh
# Checks that each program given carries stack canaries and, when the first
# argument is "fortify", the checked forms of the libc calls.
set -u
mode=$1
shift
status=0
for program in "$@"; do
  symbols=$(readelf --dyn-syms -W "$program") || { echo "$program: unreadable"; status=1; continue; }
  if ! printf '%s\n' "$symbols" | grep -q ' __stack_chk_fail'; then
    echo "$program: no stack canaries"
    status=1
  fi
  if [ "$mode" = fortify ] && ! printf '%s\n' "$symbols" | grep -qE ' __[a-z]+_chk(@|$)'; then
    echo "$program: no checked libc calls"
    status=1
  fi
done
exit $status
