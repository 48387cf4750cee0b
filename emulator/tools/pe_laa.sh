#!/bin/sh
# pe_laa.sh IN OUT on|off: copies a PE image and sets or clears its large-address-aware flag
# (bit 0x20 of the COFF characteristics, 22 bytes after the "PE" signature).
set -eu
in=$1 out=$2 mode=$3
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
pe=$(( $(byte "$in" 60) + 256 * $(byte "$in" 61) + 65536 * $(byte "$in" 62) + 16777216 * $(byte "$in" 63) ))
[ "$(od -An -c -j "$pe" -N2 "$in" | tr -d ' ')" = "PE" ] || { echo "pe_laa.sh: $in is not a PE image" >&2; exit 1; }
at=$((pe + 22))
low=$(byte "$in" "$at")
case $mode in
  on) low=$((low | 32)) ;;
  off) low=$((low & ~32 & 255)) ;;
  *) echo "pe_laa.sh: mode must be on or off" >&2; exit 1 ;;
esac
tmp="$out.tmp.$$"
cp "$in" "$tmp"
printf "$(printf '\\%03o' "$low")" | dd of="$tmp" bs=1 seek="$at" conv=notrunc status=none
mv -f "$tmp" "$out"
