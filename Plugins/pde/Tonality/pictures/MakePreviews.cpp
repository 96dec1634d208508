// Draws the preview pictures of the image-quality detail view: one page per
// original type, in colour and in grey ("_Mono"), written as TIFF files into
// the folder given as the only argument.
//
//   MakePreviews <folder>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The page functions place their shapes in absolute pixels for this size, so another size needs
// new coordinates there too.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Colour {
    uint8_t r, g, b;
};

constexpr Colour kPaper{250, 250, 247}, kInk{40, 40, 48}, kGreyInk{150, 150, 155}, kBlue{40, 90, 200},
    kRed{205, 50, 45}, kGreen{60, 160, 75}, kYellow{235, 190, 40}, kSky{120, 175, 230};

// A row-major pixel buffer that starts as blank paper. The shapes end in dot(), and a later shape
// covers an earlier one.
class Page {
public:
    Page() : pixels_(kWidth * kHeight, kPaper) {}

    // Pixels off the page are dropped, so a shape may run over an edge without writing outside the
    // buffer. Pixel (5, 2) sits at index 2 * 160 + 5 = 325.
    void dot(int x, int y, Colour c) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[static_cast<size_t>(y * kWidth + x)] = c;
    }
    void box(int x, int y, int w, int h, Colour c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) dot(i, j, c);
    }
    // w and h are the outer size: frame(30, 30, 60, 50) has its far edges at x = 89 and y = 79.
    void frame(int x, int y, int w, int h, Colour c) {
        box(x, y, w, 1, c);
        box(x, y + h - 1, w, 1, c);
        box(x, y, 1, h, c);
        box(x + w - 1, y, 1, h, c);
    }
    void line(int x0, int y0, int x1, int y1, Colour c) {
        // One step per pixel of the longer axis leaves no gaps. From (95, 80) to (140, 35) that is
        // 45 steps and 46 dots, both ends included.
        int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int s = 0; s <= steps; ++s) {
            // A line whose ends coincide has no steps; t = 0 draws its single dot and avoids 0 /
            // 0.
            double t = steps ? double(s) / steps : 0;
            dot(int(std::lround(x0 + t * (x1 - x0))), int(std::lround(y0 + t * (y1 - y0))), c);
        }
    }
    void circle(int cx, int cy, int radius, Colour c) {
        // One dot per degree closes the outline while the circumference stays below 360 pixels, up
        // to a radius of about 57.
        for (int a = 0; a < 360; ++a) {
            double r = a * M_PI / 180;
            dot(cx + int(std::lround(radius * std::cos(r))), cy + int(std::lround(radius * std::sin(r))), c);
        }
    }
    // Lines of "words": short dark bars with gaps, as text looks from afar.
    void text(int x, int y, int w, int lines, Colour c, int seed) {
        for (int l = 0; l < lines; ++l) {
            // The last line stops at two thirds, like the end of a paragraph: a width of 132 gives
            // 88.
            int end = l == lines - 1 ? x + w * 2 / 3 : x + w;
            for (int i = x, k = seed + l * 7; i < end; ++k) {
                // Widths run from 3 to 11 in a fixed cycle, so each run draws the same picture.
                // Seed 1 starts with 8, 4 and 9; the seed and the line number shift the starting
                // point.
                int word = 3 + (k * 5) % 9;
                box(i, y + l * 5, std::min(word, end - i), 2, c);
                i += word + 2;
            }
        }
    }
    // A landscape as a photo shows it: sky, sun, hills and a field.
    void photo(int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                // Working in fractions of the width and height stretches the same scene to
                // whatever size is asked for.
                double u = double(i) / w, v = double(j) / h;
                // The two waves keep the horizon between 0.38 and 0.72 of the height, so 1 - hill
                // below cannot become zero.
                double hill = 0.55 + 0.12 * std::sin(u * 6.0) + 0.05 * std::sin(u * 17.0);
                Colour c;
                if (v < hill) {
                    c = {uint8_t(kSky.r + 100 * v), uint8_t(kSky.g + 60 * v), uint8_t(std::min(255.0, kSky.b + 25 * v))};
                } else {
                    // d runs from 0 at the horizon towards 1 at the bottom edge, wherever the
                    // horizon lies in this column.
                    double d = (v - hill) / (1 - hill);
                    c = {uint8_t(70 + 60 * d * u), uint8_t(150 - 60 * d), uint8_t(60 + 20 * u)};
                }
                // The sun is tested last so that it covers the sky. Its radius is about 0.09 in
                // fractions, so it becomes an ellipse on a page that is not square: roughly 14 by
                // 11 pixels at 160 by 120.
                double sx = u - 0.75, sy = v - 0.25;
                if (sx * sx + sy * sy < 0.008) c = {250, 220, 90};
                dot(x + i, y + j, c);
            }
        }
    }
    void bars(int x, int y, int w, int h) {
        const Colour colours[] = {kBlue, kRed, kGreen, kYellow, kBlue};
        const double heights[] = {0.45, 0.8, 0.6, 0.95, 0.7};
        // A sixth per bar leaves room for the offset and the gaps. With w = 74 a bar is 12 wide
        // and the fifth covers offsets 60 to 71.
        int bw = w / 6;
        box(x, y + h, w, 1, kInk);
        box(x, y, 1, h, kInk);
        for (int b = 0; b < 5; ++b) {
            // y grows downwards, so a bar starts bh above the axis; 0.45 of 70 is cut to 31.
            int bh = int(h * heights[b]);
            box(x + 4 + b * (bw + 2), y + h - bh, bw, bh, colours[b]);
        }
    }
    void pie(int cx, int cy, int radius) {
        const Colour colours[] = {kBlue, kRed, kYellow, kGreen};
        // Running totals, not sizes: the slices take 40, 25, 20 and 15 percent.
        const double ends[] = {0.4, 0.65, 0.85, 1.0};
        for (int j = -radius; j <= radius; ++j) {
            for (int i = -radius; i <= radius; ++i) {
                if (i * i + j * j > radius * radius) continue;
                // Maps the angle to 0..1, starting at the left and going clockwise on screen: 0.25
                // is the top, 0.5 the right and 0.75 the bottom.
                double share = (std::atan2(j, i) + M_PI) / (2 * M_PI);
                int s = 0;
                while (s < 3 && share > ends[s]) ++s;
                dot(cx + i, cy + j, colours[s]);
            }
        }
    }

    const std::vector<Colour>& pixels() const { return pixels_; }

private:
    std::vector<Colour> pixels_;
};

// The pages, one per original type.
void documentPage(Page& p) {
    p.box(14, 10, 90, 4, kInk);
    p.text(14, 22, 132, 6, kInk, 1);
    p.photo(14, 56, 60, 44);
    p.text(82, 58, 64, 8, kInk, 3);
    p.text(14, 104, 132, 2, kGreyInk, 5);
}
void dtpPage(Page& p) {
    p.box(10, 8, 140, 10, kBlue);
    p.text(10, 24, 66, 16, kInk, 2);
    p.photo(84, 24, 66, 40);
    p.text(84, 70, 66, 8, kInk, 4);
}
void cadPage(Page& p) {
    // The grid goes first so that the drawing lies over it. The bound of 112 in the next loop lets
    // the last horizontal line fall on y = 110, where the vertical ones end.
    for (int x = 10; x < 150; x += 10) p.line(x, 10, x, 110, {215, 220, 230});
    for (int y = 10; y < 112; y += 10) p.line(10, y, 150, y, {215, 220, 230});
    p.frame(30, 30, 60, 50, kInk);
    p.circle(60, 55, 18, kInk);
    p.line(30, 30, 90, 80, kBlue);
    p.line(95, 80, 140, 35, kRed);
    p.circle(120, 90, 10, kInk);
    p.box(100, 100, 50, 10, kGreyInk);
}
void photoPage(Page& p) { p.photo(0, 0, kWidth, kHeight); }
void presentationPage(Page& p) {
    p.box(0, 0, kWidth, 18, kBlue);
    p.text(8, 6, 80, 1, {250, 250, 250}, 0);
    p.bars(12, 30, 74, 70);
    p.pie(120, 62, 26);
    p.text(96, 98, 56, 2, kInk, 6);
}
void textPage(Page& p) {
    p.box(14, 10, 70, 4, kInk);
    p.text(14, 22, 132, 18, kInk, 7);
}
void webPage(Page& p) {
    p.box(0, 0, kWidth, 14, {60, 60, 70});
    for (int i = 0; i < 4; ++i) p.box(8 + i * 30, 5, 22, 3, {230, 230, 230});
    p.photo(8, 20, 144, 34);
    p.text(8, 60, 92, 9, kInk, 8);
    for (int l = 0; l < 5; ++l) p.box(108, 60 + l * 8, 40, 2, kBlue);
}
void customPage(Page& p) {
    p.photo(8, 8, 68, 50);
    p.bars(86, 8, 64, 50);
    p.text(8, 66, 144, 8, kInk, 9);
}
void documentPhotoPage(Page& p) {
    p.text(10, 10, 64, 18, kInk, 10);
    p.photo(82, 10, 68, 100);
}

struct Picture {
    const char* name;
    std::function<void(Page&)> draw;
};
// A name becomes part of the file name: "Photo" gives Photo.tif and Photo_Mono.tif.
const Picture kPictures[] = {
    {"Auto", documentPage},     {"DTP", dtpPage},   {"CAD", cadPage},       {"Photo", photoPage},
    {"Presen", presentationPage}, {"Text", textPage}, {"Web", webPage},       {"Custom", customPage},
    {"DocPhoto", documentPhotoPage},
};

// Replaces a file already at path. False when it cannot be opened or a row fails; a file begun is
// closed but not removed.
bool write(const std::string& path, const Page& page, bool grey) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    const uint16_t samples = grey ? 1 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    // The whole picture is one strip, and LZW needs its rows written in order from the top.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(kHeight));
    std::vector<uint8_t> row(static_cast<size_t>(kWidth) * samples);
    bool ok = true;
    for (int y = 0; y < kHeight && ok; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Colour& c = page.pixels()[static_cast<size_t>(y * kWidth + x)];
            if (grey) {
                // The weights add up to 1, so the result stays within 255: kRed (205, 50, 45)
                // becomes 96.
                row[static_cast<size_t>(x)] = uint8_t(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b));
            } else {
                uint8_t* px = &row[static_cast<size_t>(x) * 3];
                px[0] = c.r;
                px[1] = c.g;
                px[2] = c.b;
            }
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

}  // namespace

// Exits with 2 for wrong usage and 1 at the first file that fails, leaving those already written.
// The folder must exist, as opening a TIFF file does not create it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const Picture& picture : kPictures) {
        // A fresh page per picture keeps the previous one from showing through; both variants are
        // written from the same pixels.
        Page page;
        picture.draw(page);
        for (bool grey : {false, true}) {
            std::string path = folder + "/" + picture.name + (grey ? "_Mono" : "") + ".tif";
            if (!write(path, page, grey)) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
