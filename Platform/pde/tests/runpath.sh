#!/bin/sh
# Every ELF file of a build tree, and of its installation into a scratch
# DESTDIR, has a RUNPATH (or RPATH) of absolute folders only: an empty entry
# or a relative one names the working folder, whose libraries would be loaded.
# Usage: runpath.sh BUILD_DIR CMAKE
set -u
build=$1
cmake=$2
status=0

check_tree() {
  list=$(mktemp) || exit 1
  find "$1" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) >"$list" 2>/dev/null
  while IFS= read -r file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = "177ELF" ] || continue
    paths=$(readelf -d -W "$file" 2>/dev/null | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]$/\1/p')
    [ -n "$paths" ] || continue
    case ":$paths:" in
      *::*) echo "$file: empty RUNPATH entry in [$paths]"; status=1; continue ;;
    esac
    old_ifs=$IFS
    IFS=:
    for entry in $paths; do
      case $entry in
        /* | '$ORIGIN'* | '${ORIGIN}'*) ;;
        *) echo "$file: relative RUNPATH entry '$entry'"; status=1 ;;
      esac
    done
    IFS=$old_ifs
  done <"$list"
  rm -f "$list"
}

check_tree "$build"

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
if DESTDIR="$scratch" "$cmake" --install "$build" >"$scratch.log" 2>&1; then
  check_tree "$scratch"
else
  echo "the installation failed:"; cat "$scratch.log"; status=1
fi
rm -f "$scratch.log"
exit $status
