// Pictures: TIFF and PNG files read to their pixels, broken files to no
// picture, and the canvas the views compose on.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "pde/Pictures.h"

using namespace pdetest;

namespace {

// 3 x 2 pixels: red, green, blue / white, black, half-transparent grey.
const uint8_t kPixels[] = {255, 0,   0,   255, 0,   255, 0,   255, 0,   0,   255, 255,
                           255, 255, 255, 255, 0,   0,   0,   255, 128, 128, 128, 128};

// Writes the shared pixels as an LZW-compressed RGB file, with the alpha channel or without it. A
// failed ASSERT in here leaves only this helper, and the calling test goes on.
void WriteTiff(const std::string& path, bool withAlpha) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const int channels = withAlpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (withAlpha) {
        // Marks the fourth sample as alpha that has not been multiplied into the colours, which is
        // how kPixels holds them.
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    for (uint32_t row = 0; row < 2; ++row) {
        // Room for the wider case, three pixels of four channels; without alpha only nine bytes
        // are filled. The source index steps by four in both cases: row 1, x 2 starts at (3 + 2) *
        // 4 = 20, the grey pixel.
        uint8_t line[12];
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < channels; ++c) line[x * channels + c] = kPixels[(row * 3 + x) * 4 + c];
        ASSERT_EQ(TIFFWriteScanline(tif, line, row, 0), 1);
    }
    TIFFClose(tif);
}

void WritePng(const std::string& path) {
    png_image png;
    // libpng's simplified interface expects the structure zeroed and its version set before any
    // other use.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = 3;
    png.height = 2;
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows lie packed, here 12 bytes each.
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, kPixels, 0, nullptr));
}

uint32_t Expected(int i) {
    const uint8_t* p = &kPixels[i * 4];
    // Red goes into the top byte and alpha into the lowest, so pixel 0 is 0xFF0000FF. The casts
    // come before the shifts because 255 << 24 does not fit a signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::string Url(const std::string& path) { return "file://" + path; }

TEST(Pictures, TiffAndPngFilesReadToTheirPixels) {
    TempDir dir;
    WriteTiff(dir.path() + "/rgb.tif", false);
    WriteTiff(dir.path() + "/rgba.tif", true);
    WritePng(dir.path() + "/rgba.png");
    struct Case {
        const char* file;
        bool alpha;
    };
    for (const Case& c : {Case{"rgb.tif", false}, Case{"rgba.tif", true}, Case{"rgba.png", true}}) {
        SCOPED_TRACE(c.file);
        CGImageRef image = MyCreateImageFromURL(cf::Value::string(Url(dir.path() + "/" + c.file)));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        // The first five pixels are opaque and must match exactly in each file; index 4 is column
        // 1 of row 1. The half-transparent sixth is checked apart, as its value depends on the
        // alpha channel.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(image->pixel(i % 3, i / 3), Expected(i)) << "pixel " << i;
        uint32_t last = image->pixel(2, 1);
        if (c.alpha) {
            EXPECT_EQ(last & 0xFF, 128u);
            // A premultiplied grey would be about 64, far outside the margin of 1 left for
            // rounding.
            EXPECT_NEAR(double(last >> 24), 128, 1) << "colour kept straight, not premultiplied";
        } else {
            // Without an alpha channel the same grey must come back fully opaque.
            EXPECT_EQ(last, 0x808080FFu);
        }
        // The conversion hands back the same image, not a copy.
        EXPECT_EQ(CreateNSImageFromCGImage(image), image);
    }
    // A plain absolute path and an escaped URL name the same file.
    EXPECT_NE(MyCreateImageFromURL(cf::Value::string(dir.path() + "/rgba.png")), nullptr);
    // The file's name holds a real space, so the URL opens it only if %20 is decoded.
    std::filesystem::copy_file(dir.path() + "/rgba.png", dir.path() + "/a b.png");
    EXPECT_NE(MyCreateImageFromURL(cf::Value::string(Url(dir.path() + "/a%20b.png"))), nullptr);
}

TEST(Pictures, MissingBrokenOrRelativeFilesGiveNoPicture) {
    TempDir dir;
    const std::string d = dir.path();
    WritePng(d + "/good.png");
    WriteTiff(d + "/good.tif", false);
    std::string png = ReadTextFile(d + "/good.png"), tif = ReadTextFile(d + "/good.tif");
    WriteTextFile(d + "/cut.png", png.substr(0, png.size() / 2));
    // Sixteen bytes keep the 8-byte TIFF header but cannot hold a directory, whose entries take 12
    // bytes each.
    WriteTextFile(d + "/cut.tif", tif.substr(0, 16));
    WriteTextFile(d + "/text.tif", "just some text, no picture");
    WriteTextFile(d + "/empty.png", "");
    std::string huge = png;  // the header claims 100000 x 100000 pixels
    const unsigned char size[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
    // In a PNG the width starts at byte 16, after the 8-byte signature and the length and type of
    // the first chunk; the height follows. Both are big-endian, and 0x000186A0 is 100000.
    std::memcpy(&huge[16], size, 8);
    WriteTextFile(d + "/huge.png", huge);
    // Opening a FIFO for reading normally waits for a writer, so a loader that simply opened it
    // would hang the test.
    ASSERT_EQ(mkfifo((d + "/fifo.png").c_str(), 0600), 0);
    // The target is a good picture, so a null result can only come from refusing the link itself.
    std::filesystem::create_symlink(d + "/good.png", d + "/link.png");
    std::filesystem::create_directory(d + "/folder.png");
    // Makes good.png a file of the working folder, so the relative names below would find it if
    // they were looked up there.
    ASSERT_EQ(chdir(d.c_str()), 0);

    for (const std::string& name : {"cut.png", "cut.tif", "text.tif", "empty.png", "huge.png", "fifo.png", "link.png",
                                    "folder.png", "missing.png"}) {
        EXPECT_EQ(MyCreateImageFromURL(cf::Value::string(Url(d + "/" + name))), nullptr) << name;
    }
    // Never from the working folder, whatever the name.
    EXPECT_EQ(MyCreateImageFromURL(cf::Value::string("good.png")), nullptr);
    EXPECT_EQ(MyCreateImageFromURL(cf::Value::string("file://good.png")), nullptr);
    EXPECT_EQ(MyCreateImageFromURL(cf::Value::string("/Left.tif")), nullptr);
    EXPECT_EQ(MyCreateImageFromURL(cf::Value()), nullptr);
    EXPECT_EQ(CreateNSImageFromCGImage(nullptr), nullptr);
    // The working folder belongs to the whole process; later tests would otherwise run from inside
    // this test's folder.
    ASSERT_EQ(chdir("/"), 0);
}

TEST(Pictures, TheCanvasComposesGroundPictureAndVeil) {
    pde::Image picture;
    picture.width = 2;
    picture.height = 1;
    // The second pixel carries full blue under zero alpha, so drawing that ignored alpha would
    // show up as blue.
    picture.rgba = {255, 0, 0, 255, 0, 0, 255, 0};  // red, then fully transparent

    pde::Canvas canvas(4, 2);
    ASSERT_TRUE(canvas.valid());
    // 0.6 * 255 is 153, the 0x99 expected wherever the ground shows through.
    canvas.fill({0.6, 0.6, 0.6, 1});
    canvas.drawImage(picture, 0, 0, 4, 2);  // each source pixel becomes 2 x 2
    pde::ImageRef plain = canvas.makeImage();
    EXPECT_EQ(plain->pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(plain->pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(plain->pixel(2, 0), 0x999999FFu) << "a transparent pixel leaves the ground";
    EXPECT_EQ(plain->pixel(3, 1), 0x999999FFu);

    canvas.fill({1, 1, 1, 0.3});  // the veil
    pde::ImageRef veiled = canvas.makeImage();
    EXPECT_EQ(veiled->pixel(3, 1), 0xB8B8B8FFu);  // 153 + 0.3 * (255 - 153)
    // The veil lifts green and blue from 0 to 0.3 * 255 = 76.5, rounded to 77 or 0x4D; red is
    // already full and stays.
    EXPECT_EQ(veiled->pixel(0, 0), 0xFF4D4DFFu);
    EXPECT_EQ(plain->pixel(3, 1), 0x999999FFu) << "an image made before stays as it was";

    // A size of zero or less gives a canvas that reports itself invalid and makes no image.
    EXPECT_FALSE(pde::Canvas(0, 5).valid());
    EXPECT_EQ(pde::Canvas(-1, 5).makeImage(), nullptr);
}

TEST(Pictures, APngWrittenForAPersonReadsBackTheSame) {
    TempDir dir;
    WritePng(dir.path() + "/in.png");
    CGImageRef image = MyCreateImageFromURL(cf::Value::string(dir.path() + "/in.png"));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(pde::WritePNGFile(*image, dir.path() + "/out.png"));
    CGImageRef again = MyCreateImageFromURL(cf::Value::string(dir.path() + "/out.png"));
    ASSERT_NE(again, nullptr);
    // Compares the raw bytes, so the half-transparent pixel must also survive the way out and back
    // unchanged.
    EXPECT_EQ(again->rgba, image->rgba);
    std::filesystem::create_symlink(dir.path() + "/out.png", dir.path() + "/link.png");
    // The link points at an existing file that could be written, so the writer has to judge the
    // name and not its target.
    EXPECT_FALSE(pde::WritePNGFile(*image, dir.path() + "/link.png")) << "a link is not followed";
    EXPECT_FALSE(pde::WritePNGFile(pde::Image{}, dir.path() + "/none.png"));
}

}  // namespace
