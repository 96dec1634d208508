// The bundle's detail view: a preview picture that follows the job's colour
// mode and original type, on a grey ground, veiled while its view is
// disabled.
#pragma once

#include <cstdint>

#include "tonality/ImageContext.h"
#include "pde/PPD.h"
#include "pde/Pictures.h"
#include "pde/Views.h"

// The preview type: a base from the original type, plus 256 for monochrome.
constexpr int32_t kPreviewMonochrome = 256;
int32_t ImagePreviewType(const char* colorMode, const char* originalType);
// The picture file of a preview type, or null.
const char* ImagePreviewFileName(int32_t previewType);

// The preview's size in pixels.
constexpr int32_t kPreviewWidth = 160;
constexpr int32_t kPreviewHeight = 120;

// Grey ground, the picture scaled over it, a white veil when dimmed.
pde::ImageRef ComposeImagePreview(const pde::ImageRef& picture, bool dimmed, int32_t width, int32_t height);

struct ImageDetailView {
    ZRSession session = nullptr;
    cf::Value imageDirectoryURL;  // the product's picture folder for this bundle
    int32_t imageType = 0;
    CGImageRef imageRef;
    PPDUIOptionRef ppdColorMode;
    PPDUIOptionRef ppdDocumentType;
};

class ImageDetailView1 : public ZRDetailView {
public:
    void CMInitialize(void* context) override;
    void CMTerminate() override;
    void CMDrawRect(const pde::Rect& rect) override;
    void CMReloadView() override;

    pde::Outlet<pde::Control> oInfoSettingGroup{this, "oInfoSettingGroup"};
    pde::Outlet<pde::Control> oInfoSettingPicture{this, "oInfoSettingPicture"};
    ImageDetailView mImageDetailView;
};
