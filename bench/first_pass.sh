#!/usr/bin/env bash
# The filter's first pass on a large job, beside `cat` and CUPS's pstops on
# the same job, in one run. Prints the median seconds of seven runs, peak
# memory and the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZR_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target psToZRNoxPS driver_resources >/dev/null
root=$(sed -n 's/^ZR_ROOT:PATH=//p' "$build/CMakeCache.txt")
ppd="$root/usr/share/ppd/VELORAN/VELORAN-48Q-5t.ppd"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=${PAGES:-6000}
python3 bench/make_job.py "$work/job.ps" "$pages" 60
size=$(stat -c %s "$work/job.ps")
options="ZRInputSlot=Tray2 OutputMethod=Print ZRCollate=True"

measure() {  # name, command...: the median of seven runs, and the peak memory of the largest
    local name=$1; shift
    local times=() mem=0
    for _ in 1 2 3 4 5 6 7; do
        rm -f "$work/out"
        local start end m
        start=$(date +%s%N)
        /usr/bin/time -f "%M" -o "$work/t" "$@" > "$work/out" 2>/dev/null
        end=$(date +%s%N)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.4f", (b - a) / 1e9}')")
        m=$(cat "$work/t")
        [ "$m" -gt "$mem" ] && mem=$m
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n 4p)
    printf '%-12s %8.3f s %8d KiB peak\n' "$name" "$median" "$mem"
    eval "t_$name=$median"
}
echo "job: $pages pages, $((size / 1024 / 1024)) MiB"
measure cat cat "$work/job.ps"
measure pstops env PPD="$ppd" /usr/lib/cups/filter/pstops 1 u t 1 "$options" "$work/job.ps"
measure filter env PPD="$ppd" TMPDIR="$work" "$build/bin/psToZRNoxPS" 1 u t 1 "$options" "$work/job.ps"
awk -v c="$t_cat" -v p="$t_pstops" -v f="$t_filter" 'BEGIN{
  if (c < 0.001) c = 0.001;
  printf "filter/cat %.2f   pstops/cat %.2f   filter/pstops %.2f\n", f/c, p/c, f/p }'
