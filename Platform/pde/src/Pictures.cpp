/*
 * Reads PNG and TIFF files into 8-bit straight-alpha RGBA images, composites them on a Canvas and
 * writes PNG. ReadPictureFile opens the path, picks the reader by the first bytes and hands it the
 * descriptor, which the reader then closes on success and failure alike. Pixels lie row by row
 * from the top left, four bytes each, and sizeAllowed caps the dimensions before a pixel buffer is
 * allocated. A file URL takes the same route once MyCreateImageFromURL has turned it into a path.
 */
#include "pde/Pictures.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pde {

// Packs red into the top byte and alpha into the lowest, so opaque red is 0xFF0000FF. A point
// outside the image gives 0, the same as a clear black pixel.
uint32_t Image::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

namespace {

bool sizeAllowed(int64_t width, int64_t height) {
    // The sides are tested first, so the product is formed only from values already within the
    // limit.
    return width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
           width * height <= kMaxPicturePixels;
}

// Opens a regular file without following a link and without hanging on a FIFO.
int openPicture(const std::string& path) {
    if (path.empty() || path[0] != '/') return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Returning 1 tells libtiff the message is dealt with, so its global handlers print nothing.
int quietTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

ImageRef readTiff(int fd) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        ::close(fd);
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietTiff, nullptr);
    // Caps a single allocation inside libtiff at one full-size raster of four bytes a pixel plus
    // some room, whatever the file's tags ask for.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPicturePixels) * 4 + 4096);
    TIFF* tif = TIFFFdOpenExt(fd, "picture", "rm", options);  // closes fd with the TIFF
    TIFFOpenOptionsFree(options);
    if (!tif) {
        ::close(fd);
        return nullptr;
    }
    uint32_t width = 0, height = 0;
    ImageRef result;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) &&
        sizeAllowed(width, height)) {
        std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
        if (TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            auto image = std::make_shared<Image>();
            image->width = static_cast<int32_t>(width);
            image->height = static_cast<int32_t>(height);
            image->rgba.resize(raster.size() * 4);
            // Divides the colour by alpha: a stored 64 at alpha 128 becomes 64 * 255 / 128 = 127.
            // The cap of 255 catches a colour larger than its alpha, and alpha 0 gives clear black
            // without a division.
            for (size_t i = 0; i < raster.size(); ++i) {
                uint32_t px = raster[i];
                uint8_t a = static_cast<uint8_t>(TIFFGetA(px));
                uint8_t c[3] = {static_cast<uint8_t>(TIFFGetR(px)), static_cast<uint8_t>(TIFFGetG(px)),
                                static_cast<uint8_t>(TIFFGetB(px))};
                // libtiff gives premultiplied colour; images here are straight.
                for (int k = 0; k < 3; ++k)
                    image->rgba[i * 4 + k] = a == 0 ? 0 : a == 255 ? c[k] : static_cast<uint8_t>(std::min(255, c[k] * 255 / a));
                image->rgba[i * 4 + 3] = a;
            }
            result = image;
        }
    }
    TIFFClose(tif);
    return result;
}

// A stdio stream on fd; fd is closed when there is none.
FILE* streamOf(int fd, const char* mode) {
    FILE* file = fdopen(fd, mode);
    if (!file) ::close(fd);
    return file;
}

// libpng's simplified API wants the struct zeroed and its version set before the first call.
png_image newPng() {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    return png;
}

ImageRef readPng(int fd) {
    FILE* file = streamOf(fd, "rb");
    if (!file) return nullptr;
    png_image png = newPng();
    ImageRef result;
    // Reads only the header, so the size can be refused before memory is taken for the pixels.
    if (png_image_begin_read_from_stdio(&png, file)) {
        if (!sizeAllowed(png.width, png.height)) {
            png_image_free(&png);
        } else {
            png.format = PNG_FORMAT_RGBA;
            auto image = std::make_shared<Image>();
            image->width = static_cast<int32_t>(png.width);
            image->height = static_cast<int32_t>(png.height);
            image->rgba.resize(PNG_IMAGE_SIZE(png));
            if (png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) result = image;
            png_image_free(&png);
        }
    }
    fclose(file);
    return result;
}

uint8_t blend(uint8_t dst, uint8_t src, double srcAlpha, double dstAlpha, double outAlpha) {
    // Both layers are fully clear here, and the division below would be by zero.
    if (outAlpha <= 0) return 0;
    double v = (src * srcAlpha + dst * dstAlpha * (1 - srcAlpha)) / outAlpha;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Source over one pixel, straight alpha.
void paint(uint8_t* dst, const uint8_t src[4]) {
    // White at alpha 128 over opaque black: sa is 128/255, da and oa are 1, and each colour
    // channel becomes 128.
    double sa = src[3] / 255.0, da = dst[3] / 255.0;
    double oa = sa + da * (1 - sa);
    for (int k = 0; k < 3; ++k) dst[k] = blend(dst[k], src[k], sa, da, oa);
    dst[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

uint8_t channel(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

ImageRef ReadPictureFile(const std::string& path) {
    int fd = openPicture(path);
    if (fd < 0) return nullptr;
    unsigned char magic[8] = {};
    // pread leaves the file offset at 0, so the chosen reader still sees the signature.
    ssize_t n = ::pread(fd, magic, sizeof magic, 0);
    if (n == 8 && png_sig_cmp(magic, 0, 8) == 0) return readPng(fd);
    // II marks little-endian and MM big-endian; 42 is classic TIFF and 43 BigTIFF.
    if (n >= 4 && ((magic[0] == 'I' && magic[1] == 'I' && (magic[2] == 42 || magic[2] == 43) && magic[3] == 0) ||
                   (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43))))
        return readTiff(fd);
    ::close(fd);
    return nullptr;
}

bool WritePNGFile(const Image& image, const std::string& path) {
    if (!sizeAllowed(image.width, image.height) ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    FILE* file = streamOf(fd, "wb");
    if (!file) return false;
    png_image png = newPng();
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_stdio(&png, file, 0, image.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    // fclose flushes the last buffered bytes, so its failure means an incomplete file even after a
    // successful write call.
    ok = (fclose(file) == 0) && ok;
    return ok;
}

Canvas::Canvas(int32_t width, int32_t height) {
    if (!sizeAllowed(width, height)) return;
    image_.width = width;
    image_.height = height;
    image_.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

// Paints over what is there and does not replace it: a half-clear colour lets the old pixels show
// through.
void Canvas::fill(const Color& color) {
    const uint8_t src[4] = {channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha)};
    for (size_t i = 0; i < image_.rgba.size(); i += 4) paint(&image_.rgba[i], src);
}

void Canvas::drawImage(const Image& image, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!valid() || width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return;
    // Clips to the canvas; the sums are 64-bit because x + width can pass the 32-bit range.
    int32_t x0 = std::max(0, x), y0 = std::max(0, y);
    int64_t x1 = std::min<int64_t>(image_.width, int64_t(x) + width);
    int64_t y1 = std::min<int64_t>(image_.height, int64_t(y) + height);
    for (int64_t dy = y0; dy < y1; ++dy) {
        int64_t sy = (dy - y) * image.height / height;
        for (int64_t dx = x0; dx < x1; ++dx) {
            // Nearest pixel, rounded down, measured from the unclipped x. A 10-wide image drawn 20
            // wide at x = -5 starts at dx 0 with (0 + 5) * 10 / 20 = 2.
            int64_t sx = (dx - x) * image.width / width;
            const uint8_t* src = &image.rgba[static_cast<size_t>(sy * image.width + sx) * 4];
            paint(&image_.rgba[static_cast<size_t>(dy * image_.width + dx) * 4], src);
        }
    }
}

ImageRef Canvas::makeImage() const {
    if (!valid()) return nullptr;
    // Hands out a copy, so later drawing does not change an image already made.
    return std::make_shared<Image>(image_);
}

}  // namespace pde

CGImageRef MyCreateImageFromURL(const cf::Value& fileURL) {
    const std::string* s = fileURL.asString();
    if (!s) return nullptr;
    std::string path = *s;
    const std::string scheme = "file://";
    if (path.rfind(scheme, 0) == 0) {
        path.erase(0, scheme.size());
        // Nine characters are "localhost" without its slash, so "localhost/a.png" becomes
        // "/a.png".
        if (path.rfind("localhost/", 0) == 0) path.erase(0, 9);
    }
    // Percent escapes of a file URL.
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        // An escape needs two hex digits after the sign: "%20" becomes a blank, and a lone "%"
        // stays as it is.
        if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
            decoded += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    // The path is opened as a C string, which would end at an embedded NUL and name a different
    // file.
    if (decoded.find('\0') != std::string::npos) return nullptr;
    return pde::ReadPictureFile(decoded);
}

NSImageRef CreateNSImageFromCGImage(const CGImageRef& image) { return image; }
