#!/bin/sh
# Checks that each program given carries stack canaries and, when the first
# argument is "fortify", that the checked forms of the libc calls are in use
# (in the programs that make such calls at all: at least one of them).
set -u
mode=$1
shift
status=0
checked=0
for program in "$@"; do
  symbols=$(readelf --dyn-syms -W "$program") || { echo "$program: unreadable"; status=1; continue; }
  if ! printf '%s\n' "$symbols" | grep -q ' __stack_chk_fail'; then
    echo "$program: no stack canaries"
    status=1
  fi
  if printf '%s\n' "$symbols" | grep -qE ' __[a-z]+_chk(@|$)'; then checked=1; fi
done
if [ "$mode" = fortify ] && [ $checked -eq 0 ]; then
  echo "no program uses the checked libc calls"
  status=1
fi
exit $status
