// Pictures: the driver's TIFF and PNG files read into RGBA images, a canvas
// to compose them on, and the form a view's picture control shows.
//
// Every image is 8-bit RGBA, not premultiplied, rows top to bottom. A file
// that is missing, not a regular file, or broken gives no image; a path
// that is not absolute gives none either (a picture never comes from the
// working folder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"

namespace pde {

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    uint32_t pixel(int32_t x, int32_t y) const;  // 0xRRGGBBAA; 0 outside
};
using ImageRef = std::shared_ptr<const Image>;

// Largest picture read: a bigger one counts as broken.
constexpr int64_t kMaxPicturePixels = 16 * 1024 * 1024;

// Reads a TIFF (libtiff) or PNG (libpng) file, told apart by its first bytes.
ImageRef ReadPictureFile(const std::string& path);
// Writes an image as PNG; false when it cannot.
bool WritePNGFile(const Image& image, const std::string& path);

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;  // 0 to 1
};

// A bitmap to compose on; it starts transparent.
class Canvas {
public:
    Canvas(int32_t width, int32_t height);
    bool valid() const { return image_.width > 0; }
    // Paints the colour over the whole canvas (source over).
    void fill(const Color& color);
    // Draws the image scaled into the rectangle (source over, nearest pixel).
    void drawImage(const Image& image, int32_t x, int32_t y, int32_t width, int32_t height);
    ImageRef makeImage() const;

private:
    Image image_;
};

}  // namespace pde

using CGImageRef = pde::ImageRef;  // a picture as read
using NSImageRef = pde::ImageRef;  // what a picture control shows

// The picture of a file URL ("file:///...") or absolute path; null when
// missing, broken or not absolute.
CGImageRef MyCreateImageFromURL(const cf::Value& fileURL);
// The displayable form of an image; null for null.
NSImageRef CreateNSImageFromCGImage(const CGImageRef& image);
