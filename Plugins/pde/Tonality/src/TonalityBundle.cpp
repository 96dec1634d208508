// The bundle's entry point: the framework asks it for the classes it creates by name.
#include "ImageDetailView.h"
#include "ProfileManager.h"
#include "Tonality.h"

// Registers the bundle's classes under their suffixed names; extern "C" keeps the symbol unmangled
// so it can be looked up by name. A null registrar gives -1 at once. A class missing from this
// list cannot be created by name, however complete its code is.
extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* registrar) {
    if (!registrar) return -1;
    // Results are OR-ed together, so one failure does not stop the later registrations and is not
    // lost when they succeed.
    int failed = 0;
    failed |= registrar->Add<ImageMainPlugin>(IMAGE_CLASS("ImageMainPlugin"));
    failed |= registrar->Add<ImagePlugin>(IMAGE_CLASS("ImagePlugin"));
    failed |= registrar->Add<ImageCoreView>(IMAGE_CLASS("ImageCoreView"));
    failed |= registrar->Add<ImageMain1MP>(IMAGE_CLASS("ImageMain1MP"));
    failed |= registrar->Add<ImageMain2M>(IMAGE_CLASS("ImageMain2M"));
    failed |= registrar->Add<ImageMain3M>(IMAGE_CLASS("ImageMain3M"));
    failed |= registrar->Add<ImageMain4M>(IMAGE_CLASS("ImageMain4M"));
    failed |= registrar->Add<ImageMain5M>(IMAGE_CLASS("ImageMain5M"));
    failed |= registrar->Add<QualityAdjDlg1M>(IMAGE_CLASS("QualityAdjDlg1M"));
    failed |= registrar->Add<QualityAdjDlg2M>(IMAGE_CLASS("QualityAdjDlg2M"));
    failed |= registrar->Add<QualityAdjDlg3M>(IMAGE_CLASS("QualityAdjDlg3M"));
    failed |= registrar->Add<QualityAdjDlg4M>(IMAGE_CLASS("QualityAdjDlg4M"));
    failed |= registrar->Add<ImageProfile1M>(IMAGE_CLASS("ImageProfile1M"));
    failed |= registrar->Add<ImageDetailView1>(IMAGE_CLASS("ImageDetailView1"));
    // Any non-zero bit becomes -1. Classes added before a failure are not taken back.
    return failed ? -1 : 0;
}
