#!/usr/bin/env bash
# The jobs people print most, small ones, through the filter beside CUPS's
# pstops, in one run: a 1-page and a 20-page document that pdftops made of a
# real PDF (groff's manual macros, through Ghostscript's ps2pdf). Each program
# runs RUNS times (61 by default) on each job, the two taking turns; prints
# the medians, the ratios and, for scale, the time of starting /bin/true and
# of a program that does nothing but load libcups (the floor of both filters,
# which read the queue's PPD through it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZR_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target psToZRNoxPS driver_resources >/dev/null
root=$(sed -n 's/^ZR_ROOT:PATH=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A manual of sections of running text, one to a page.
manual() {  # pages
    printf '.TL\nA short manual\n.AU\nThe bench\n'
    for ((p = 1; p <= $1; ++p)); do
        printf '.NH\nSection %d\n.PP\n' "$p"
        for ((w = 0; w < 45; ++w)); do printf 'paper sheet printer queue tray cover booklet poster page binding margin toner\n'; done
        [ "$p" -lt "$1" ] && printf '.bp\n'
    done
    return 0
}
for pages in 1 20; do
    manual "$pages" | groff -ms -Tps -dpaper=a4 -P-pa4 > "$work/manual$pages.ps"
    ps2pdf -sPAPERSIZE=a4 "$work/manual$pages.ps" "$work/manual$pages.pdf"
    pdftops "$work/manual$pages.pdf" "$work/job$pages.ps"
done

# The floor: main() returns at once, but libcups and its libraries are loaded.
printf 'int main(void) { return 0; }\n' > "$work/loads_libcups.c"
cc -O2 -o "$work/loads_libcups" "$work/loads_libcups.c" -Wl,--no-as-needed -lcups

python3 - "$work" "$root/usr/share/ppd/VELORAN/VELORAN-48Q-5t.ppd" "$build/bin/psToZRNoxPS" "${RUNS:-61}" <<'EOF'
import os, statistics, sys, time

work, ppd, filt, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
env = dict(os.environ, PPD=ppd, TMPDIR=work)
options = "ZRInputSlot=Tray2 OutputMethod=Print ZRCollate=True PageSize=A4"
pstops = "/usr/lib/cups/filter/pstops"
devnull = os.open(os.devnull, os.O_WRONLY)

def once(argv):
    """Seconds from spawning the program to its end; its output goes nowhere."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed")
    return elapsed

print(f"{runs} runs each, the programs taking turns; milliseconds")
for name, floor in (("/bin/true", "/bin/true"), ("libcups loaded only", os.path.join(work, "loads_libcups"))):
    ms = statistics.median(once([floor]) for _ in range(runs)) * 1e3
    print(f"{name:<22} {ms:7.2f}")
for pages in (1, 20):
    job = os.path.join(work, f"job{pages}.ps")
    args = ["1", "user", "title", "1", options, job]
    times = {"pstops": [], "psToZRNoxPS": []}
    for _ in range(runs):
        times["pstops"].append(once([pstops] + args))
        times["psToZRNoxPS"].append(once([filt] + args))
    p, f = (statistics.median(times[k]) for k in ("pstops", "psToZRNoxPS"))
    size = os.path.getsize(job) // 1024
    print(f"{pages:2d} page(s), {size:4d} KiB: pstops {p * 1e3:7.2f}  filter {f * 1e3:7.2f}  filter/pstops {f / p:.2f}")
EOF
