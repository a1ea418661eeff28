#!/usr/bin/env bash
# The read-ahead on a slow block device: a loop device behind dm-delay (every read waits
# DELAY_MS), formatted ext4 and filled with part of the corpus. The kernel flags it
# rotational (the loop file lies on a disk it calls rotational), so the search takes it for a
# rotating disk: 2 reads in flight, in inode order. Timed cold against no read-ahead
# (--io-depth 0) and the depth of a solid-state disk (--io-depth 16), with the reads in flight
# the device saw (sampled from /sys/block/dm-N/inflight). A delay costs the same for every
# read wherever it lies, so this shows how deep the search reads, not what a seek costs.
#
#   bench/cold-delay.sh [CORPUS_DIR]     (as root; needs dmsetup, losetup, mkfs.ext4)
#   env: DELAY_MS (default 4), FILES (files copied, default 3000), RUNS (default 3)
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
    echo "bench/cold-delay.sh braucht root (Loop-Gerät, dm-delay, Seitencache leeren)." >&2
    exit 2
fi
source "$(dirname "$0")/lib.sh"
corpus=${1:-$here/out/corpus}
delay=${DELAY_MS:-4}
files=${FILES:-3000}
runs=${RUNS:-3}
ensure_corpus "$corpus" text

work=$out/delay
mnt=$work/mnt
name=zolv-delay-$$
mkdir -p "$mnt"
img=$work/disk.img
loop=
cleanup() {
    mountpoint -q "$mnt" && umount "$mnt"
    dmsetup remove "$name" 2>/dev/null || true
    [ -n "$loop" ] && losetup -d "$loop"
    rm -f "$img"
}
trap cleanup EXIT
truncate -s 2G "$img"
loop=$(losetup -f --show "$img")
dmsetup create "$name" --table "0 $(blockdev --getsz "$loop") delay $loop 0 $delay"
mkfs.ext4 -q "/dev/mapper/$name"
mount "/dev/mapper/$name" "$mnt"
dm=$(basename "$(readlink -f "/dev/mapper/$name")")
(cd "$corpus" && find text -type f | head -n "$files" | cpio -pdm --quiet "$mnt")
sync
echo "Gerät $dm (rotational $(cat "/sys/block/$dm/queue/rotational")), Verzögerung $delay ms, $(find "$mnt" -type f | wc -l) Dateien, $(du -sh "$mnt" | cut -f1)"

run() { # label options...: cold run, wall time and reads in flight (mean, max)
    local label=$1
    shift
    sync
    echo 3 >/proc/sys/vm/drop_caches
    local samples=$work/inflight.txt
    (while :; do cut -d' ' -f1 <"/sys/block/$dm/inflight" | tr -d ' '; sleep 0.01; done) >"$samples" &
    local sampler=$!
    local t0 t1
    t0=$(date +%s.%N)
    "$cli" "$@" -c -t "$needle" "$mnt" >/dev/null
    t1=$(date +%s.%N)
    kill "$sampler"
    wait "$sampler" 2>/dev/null || true
    awk -v l="$label" -v t="$(echo "$t1 - $t0" | bc)" \
        '{ s += $1; n++; if ($1 > m) m = $1 } END { printf "  %-22s %6.2f s   Lesevorgänge gleichzeitig: Mittel %.1f, höchstens %d\n", l, t, s / n, m }' "$samples"
}
for ((r = 1; r <= runs; r++)); do
    echo "Runde $r:"
    run "ohne Vorauslesen" --io-depth 0
    run "automatisch" 
    run "Tiefe 16" --io-depth 16
done
