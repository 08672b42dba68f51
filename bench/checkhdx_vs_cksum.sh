#!/bin/sh
# Runs checkhdx and cksum in alternation on the same cached file and prints
# the median time of each and the ratio of the medians (cksum / checkhdx, so
# above 1 means checkhdx is faster).
#
#   bench/checkhdx_vs_cksum.sh CHECKHDX [FILE] [RUNS]
#
# Without FILE a 1 GiB file of random bytes is made in a temporary folder and
# removed afterwards. FILE gets no trailer of its own: checkhdx reads the
# whole of any file whose last 14 bytes have the trailer's form, so a copy
# with a trailer is made when FILE lacks one. CHECKHDX_CRC_PATH=slice16,
# clmul128 or clmul256 in the environment measures one CRC path.
set -eu

checkhdx=${1:?usage: $0 CHECKHDX [FILE] [RUNS]}
runs=${3:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

if [ -n "${2:-}" ]; then
  file=$2
else
  file=$work/random.bin
  head -c 1073741824 /dev/urandom > "$file"
fi

# Give the file a trailer when it has none: append one that stores CRC 0,
# let checkhdx -debug compute the real CRC, then write it in place.
if ! "$checkhdx" "$file" > /dev/null 2>&1; then
  if [ "$file" != "$work/random.bin" ]; then
    cp "$file" "$work/copy.bin"
    file=$work/copy.bin
  fi
  printf '\000\000\000\012c1crc:\000\000\377\377' >> "$file"
  crc=$("$checkhdx" -debug "$file" | awk 'NR == 1 { print $NF }')
  lo=$(printf '%d' "0x${crc#??}")
  hi=$(printf '%d' "0x${crc%??}")
  size=$(wc -c < "$file")
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' "$lo" "$hi" $((255 - lo)) $((255 - hi)))" |
    dd of="$file" bs=1 seek=$((size - 4)) conv=notrunc status=none
  "$checkhdx" "$file" | grep -q 'Verified\.$'
fi

sync "$file" 2>/dev/null || sync  # no writeback during the runs
cat "$file" > /dev/null  # into the page cache

# Wall-clock seconds of one run of the command.
seconds() {
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

: > "$work/checkhdx.times"
: > "$work/cksum.times"
i=0
while [ "$i" -lt "$runs" ]; do
  seconds "$checkhdx" "$file" >> "$work/checkhdx.times"
  seconds cksum "$file" >> "$work/cksum.times"
  i=$((i + 1))
done

c=$(median < "$work/checkhdx.times")
k=$(median < "$work/cksum.times")
printf 'file      %s (%s bytes)\n' "$file" "$(wc -c < "$file")"
printf 'path      %s\n' "${CHECKHDX_CRC_PATH:-fastest}"
printf 'checkhdx  %.4f s (median of %d)\n' "$c" "$runs"
printf 'cksum     %.4f s (median of %d)\n' "$k" "$runs"
printf 'ratio     %.2f\n' "$(awk -v k="$k" -v c="$c" 'BEGIN { print k / c }')"
