#!/usr/bin/env python3
"""Writes a large DSC PostScript job: many pages of ordinary drawing lines."""
import sys

def main(path, pages, lines_per_page):
    with open(path, "w") as out:
        out.write("%!PS-Adobe-3.0\n%%Creator: bench\n%%Pages: {}\n%%EndComments\n".format(pages))
        out.write("%%BeginProlog\n/F { /Helvetica findfont 10 scalefont setfont } bind def\n%%EndProlog\n")
        out.write("%%BeginSetup\n%%BeginFeature: *ZRInputSlot Auto\n<</MediaPosition null>>setpagedevice\n"
                  "%%EndFeature\n%%EndSetup\n")
        body = "".join("{0} {1} moveto ({2:05d} the quick brown fox jumps over the lazy dog) show\n"
                       "newpath {0} {1} moveto 100 0 rlineto stroke\n".format(36 + i % 7, 40 + (i * 13) % 700, i)
                       for i in range(lines_per_page))
        for p in range(1, pages + 1):
            out.write("%%Page: {0} {0}\n%%BeginPageSetup\n%%EndPageSetup\nF\n".format(p))
            out.write(body)
            out.write("showpage\n")
        out.write("%%Trailer\n%%EOF\n")

if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
