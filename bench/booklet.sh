#!/usr/bin/env bash
# A booklet of a large job through the filter, beside CUPS's pstops laying
# out the same job two pages to a side (number-up=2), in one run. Prints the
# median of seven runs with its peak memory, the ratio, and the booklet's peak
# memory on a job a quarter the size: what grows with the job is the page index.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZR_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target psToZRNoxPS driver_resources >/dev/null
root=$(sed -n 's/^ZR_ROOT:PATH=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=${PAGES:-4000}
python3 bench/make_job.py "$work/job.ps" "$pages" 60
python3 bench/make_job.py "$work/quarter.ps" "$((pages / 4))" 60

python3 - "$work" "$root/usr/share/ppd/VELORAN/VELORAN-48Q-5t.ppd" "$build/bin/psToZRNoxPS" "$pages" <<'EOF'
import os, subprocess, sys, time

work, ppd, filt, pages = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
env = dict(os.environ, PPD=ppd, TMPDIR=work)
pstops = "/usr/lib/cups/filter/pstops"
common = "ZRInputSlot=Tray2 OutputMethod=Print"

def median_of_seven(argv):
    """Median seconds of seven runs and the largest peak KiB; the output stays in work/out.
    GNU time reports the program's own peak, not that of this interpreter's fork."""
    times, top = [], 0
    peak = os.path.join(work, "peak")
    for _ in range(7):
        with open(os.path.join(work, "out"), "wb") as out:
            start = time.perf_counter()
            status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", peak] + argv, stdout=out,
                                     stderr=subprocess.DEVNULL, env=env)
            times.append(time.perf_counter() - start)
        if status != 0:
            sys.exit("%s failed with status %d" % (argv[0], status))
        top = max(top, int(open(peak).read().split()[-1]))
    return sorted(times)[3], top

def row(name, result):
    print("%-22s %8.3f s %8d KiB peak" % (name, result[0], result[1]))
    return result

size = os.path.getsize(os.path.join(work, "job.ps"))
print("job: %d pages, %.1f MiB" % (pages, size / 1048576.0))
job, quarter = os.path.join(work, "job.ps"), os.path.join(work, "quarter.ps")
nup = row("pstops number-up=2", median_of_seven([pstops, "1", "u", "t", "1", "number-up=2 " + common, job]))
booklet = row("filter booklet", median_of_seven([filt, "1", "u", "t", "1", "ZRDuplex=BookletL " + common, job]))
sides = open(os.path.join(work, "out"), "rb").read().count(b"\n%%Page: (")
spooled = row("filter spooled cover", median_of_seven(
    [filt, "1", "u", "t", "1", "FrontCoverPage=True FrontCoverOption=BlankPrinter " + common, job]))
small = row("filter booklet 1/4", median_of_seven([filt, "1", "u", "t", "1", "ZRDuplex=BookletL " + common, quarter]))
print("sheet sides written: %d" % sides)
print("booklet/pstops %.2f   spooled cover/pstops %.2f" % (booklet[0] / nup[0], spooled[0] / nup[0]))
# The indexes of spool files A and B: for each page its offset and body start
# in both, and its label (a short string) in A.
index = pages * (4 * 8 + 32) // 1024
print("peak memory: booklet %d KiB, a quarter of the job %d KiB (page indexes about %d KiB)" %
      (booklet[1], small[1], index))
EOF
