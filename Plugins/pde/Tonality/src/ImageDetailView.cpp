/*
 * Turns the job's colour mode and original type into a numeric preview type, the type into a file
 * name, and the file into a composed bitmap for the dialog's picture control. CMInitialize has to
 * run first, because it stores the session and the picture folder that CMReloadView reads; without
 * a session a reload does nothing. CMDrawRect refreshes the control's enabled state and then goes
 * through CMReloadView as well. The last type and its picture are kept in mImageDetailView between
 * reloads.
 */
#include "ImageDetailView.h"

#include <strings.h>

#include "pde/JobTicket.h"
#include "pde/SettingsFiles.h"

namespace {

struct OriginalTypeRow {
    const char* value;
    int32_t base;
};
// "_Custom" is libcups's name for the PPD's choice "Custom", which the
// dialog's pop-up writes.
constexpr OriginalTypeRow kOriginalTypeTable[] = {
    {"Document", 1}, {"DTP", 2}, {"CAD", 3}, {"Photo", 4}, {"Presen", 5}, {"Web", 7}, {"Custom", 9}, {"_Custom", 9},
    {"Document-Photo", 10},
};

struct ImageFileRow {
    int32_t type;
    const char* file;
};
// Each monochrome row has the number of its colour row plus kPreviewMonochrome, for example 7 and
// 263 for the Web pictures. A new original type needs both rows here and a base in
// kOriginalTypeTable.
constexpr ImageFileRow kImageFileTable[] = {
    {1, "Auto.tif"},      {257, "Auto_Mono.tif"},     {2, "DTP.tif"},     {258, "DTP_Mono.tif"},
    {3, "CAD.tif"},       {259, "CAD_Mono.tif"},      {4, "Photo.tif"},   {260, "Photo_Mono.tif"},
    {5, "Presen.tif"},    {261, "Presen_Mono.tif"},   {6, "Text.tif"},    {262, "Text_Mono.tif"},
    {7, "Web.tif"},       {263, "Web_Mono.tif"},      {9, "Custom.tif"},  {265, "Custom_Mono.tif"},
    {10, "DocPhoto.tif"}, {266, "DocPhoto_Mono.tif"},
};

// The job's value of key, else the PPD's default choice; empty when neither exists.
std::string jobValue(ZRSession session, const char* key) {
    cf::Value value;
    if (PDECustomGetJobTicketPPDDict(session, key, &value) != 0 || !value.asString()) return {};
    return *value.asString();
}

}  // namespace

int32_t ImagePreviewType(const char* colorMode, const char* originalType) {
    // The base stays 0 for a null or unknown original type, and neither 0 nor 256 has a picture
    // row. "Photo" with "Grayscale" gives 4 + 256 = 260, which selects Photo_Mono.tif.
    int32_t base = 0;
    for (const OriginalTypeRow& row : kOriginalTypeTable)
        if (originalType && strcasecmp(originalType, row.value) == 0) base = row.base;
    bool mono = colorMode && strcasecmp(colorMode, "Grayscale") == 0;
    return base + (mono ? kPreviewMonochrome : 0);
}

const char* ImagePreviewFileName(int32_t previewType) {
    for (const ImageFileRow& row : kImageFileTable)
        if (row.type == previewType) return row.file;
    return nullptr;
}

pde::ImageRef ComposeImagePreview(const pde::ImageRef& picture, bool dimmed, int32_t width, int32_t height) {
    pde::Canvas canvas(width, height);
    if (!canvas.valid()) return nullptr;
    // The order matters: the opaque grey covers the canvas first, so it shows alone when there is
    // no picture, and the translucent veil has to come last to lie over the picture.
    canvas.fill({0.6, 0.6, 0.6, 1});
    if (picture) canvas.drawImage(*picture, 0, 0, width, height);
    if (dimmed) canvas.fill({1, 1, 1, 0.3});
    return canvas.makeImage();
}

void ImageDetailView1::CMInitialize(void* context) {
    auto* block = static_cast<_ImagePluginContextBlock*>(context);
    ImageDetailView& v = mImageDetailView;
    v.session = block ? block->session : nullptr;
    PPDReference ppd;
    if (GetPPDReference(v.session, &ppd, 0) == 0) {
        v.ppdColorMode = CreatePPDUIOption(ppd, "SelectColor", v.session);
        v.ppdDocumentType = CreatePPDUIOption(ppd, "OriginalImageType", v.session);
        FreePPDReference(ppd);
    }
    cf::Value folder = PDECoreCopyPictDirectoryPathString(PDECoreGetPPDProductNameArgument(v.session));
    if (folder.asString()) v.imageDirectoryURL = cf::Value::string(*folder.asString() + "/Tonality");
    v.imageType = 0;
    v.imageRef = nullptr;
}

void ImageDetailView1::CMTerminate() {
    DeletePPDUIOption(mImageDetailView.ppdColorMode);
    DeletePPDUIOption(mImageDetailView.ppdDocumentType);
    mImageDetailView.imageDirectoryURL = cf::Value();
    mImageDetailView.imageRef = nullptr;
}

// The picture stands veiled while the dialog's application is not the active one.
void ImageDetailView1::CMDrawRect(const pde::Rect&) {
    if (oInfoSettingPicture) oInfoSettingPicture->enabled = PDECoreIsApplicationActive(mImageDetailView.session);
    CMReloadView();
}

void ImageDetailView1::CMReloadView() {
    ImageDetailView& v = mImageDetailView;
    if (!v.session) return;
    std::string color = jobValue(v.session, "SelectColor");
    std::string original = jobValue(v.session, "OriginalImageType");
    int32_t type = ImagePreviewType(color.c_str(), original.c_str());
    if (type == v.imageType && v.imageRef) return;
    // Both are cleared before the lookup, so a type without a file cannot leave the previous
    // picture in place; the preview then shows only the grey ground.
    v.imageRef = nullptr;
    v.imageType = 0;
    if (const char* file = ImagePreviewFileName(type)) {
        v.imageType = type;
        if (const std::string* folder = v.imageDirectoryURL.asString())
            v.imageRef = MyCreateImageFromURL(cf::Value::string(*folder + "/" + file));
    }
    if (!oInfoSettingPicture) return;
    pde::ImageRef preview = ComposeImagePreview(v.imageRef, !oInfoSettingPicture->enabled, kPreviewWidth, kPreviewHeight);
    // If no canvas could be made, the control keeps the picture it already has.
    if (preview) oInfoSettingPicture->picture = CreateNSImageFromCGImage(preview);
}
