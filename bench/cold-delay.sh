#!/usr/bin/env bash
# The read-ahead on a block device the kernel flags rotational: a loop device, behind dm-delay
# where the kernel has device-mapper (every read then waits DELAY_MS), formatted ext4 and
# filled with part of the corpus. The search takes it for a rotating disk: 2 reads in flight,
# in inode order. Timed cold against no read-ahead (--io-depth 0) and the depth of a
# solid-state disk (--io-depth 16), with the reads in flight the device saw (sampled from
# /sys/block/DEV/inflight). Neither a delay nor a loop file costs more for a read far from the
# last one, so this shows how deep and in which order the search reads, not what a seek costs.
#
#   bench/cold-delay.sh [CORPUS_DIR]     (as root; needs losetup, mkfs.ext4; dmsetup optional)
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
dev=
cleanup() {
    mountpoint -q "$mnt" && umount "$mnt"
    [ -e "/dev/mapper/$name" ] && dmsetup remove "$name"
    [ -n "$loop" ] && losetup -d "$loop"
    rm -f "$img"
}
trap cleanup EXIT
truncate -s 2G "$img"
loop=$(losetup -f --show "$img")
if command -v dmsetup >/dev/null &&
    dmsetup create "$name" --table "0 $(blockdev --getsz "$loop") delay $loop 0 $delay" 2>/dev/null; then
    dev=/dev/mapper/$name
else
    echo "Kein device-mapper im Kern: das Loop-Gerät ohne Verzögerung."
    dev=$loop
    delay=0
fi
mkfs.ext4 -q "$dev"
mount "$dev" "$mnt"
dm=$(basename "$(readlink -f "$dev")")
echo 1 >"/sys/block/$dm/queue/iostats" 2>/dev/null || true # a loop device counts nothing by default
(cd "$corpus" && find text -type f | awk -v n="$files" 'NR <= n' | cpio -pdm --quiet "$mnt")
sync
echo "Gerät $dm (rotational $(cat "/sys/block/$dm/queue/rotational")), Verzögerung $delay ms, $(find "$mnt" -type f | wc -l) Dateien, $(du -sh "$mnt" | cut -f1)"

run() { # label options...: cold run, wall time and reads in flight (mean, max)
    local label=$1
    shift
    sync
    echo 3 >/proc/sys/vm/drop_caches
    local samples=$work/inflight.txt
    (while :; do awk '{ print $1 }' "/sys/block/$dm/inflight"; sleep 0.01; done) >"$samples" &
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
