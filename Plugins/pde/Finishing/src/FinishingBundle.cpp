// The bundle's entry point: the framework asks it for the classes it creates by name.
#include "finishing/Finishing.h"

// Registers the plug-ins, views, main panels and dialogs of the bundle, each under the name of its
// own type. A class that the framework is to create by name needs a line here, with type and text
// kept in step. Returns 0 when every registration succeeds and -1 otherwise, also for a null
// registrar, in which case nothing is registered.
extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* registrar) {
    if (!registrar) return -1;
    // Results are collected with OR, so one failure does not stop the later registrations, and a
    // non-zero result cannot be cleared by a success after it.
    int failed = 0;
    failed |= registrar->Add<FinishingMainPlugin>(FINISHING_CLASS("FinishingMainPlugin"));
    failed |= registrar->Add<FinishingPlugin>(FINISHING_CLASS("FinishingPlugin"));
    failed |= registrar->Add<FinishingCoreView>(FINISHING_CLASS("FinishingCoreView"));
    failed |= registrar->Add<FinishingMain>(FINISHING_CLASS("FinishingMain"));
    failed |= registrar->Add<FinishingMain1M>(FINISHING_CLASS("FinishingMain1M"));
    failed |= registrar->Add<FinishingMain1P>(FINISHING_CLASS("FinishingMain1P"));
    failed |= registrar->Add<FinishingMain2M>(FINISHING_CLASS("FinishingMain2M"));
    failed |= registrar->Add<ImageShiftDlg>(FINISHING_CLASS("ImageShiftDlg"));
    failed |= registrar->Add<ImageShiftDlg3M>(FINISHING_CLASS("ImageShiftDlg3M"));
    failed |= registrar->Add<ImageShiftDlg1M>(FINISHING_CLASS("ImageShiftDlg1M"));
    failed |= registrar->Add<ImageShiftDlg2M>(FINISHING_CLASS("ImageShiftDlg2M"));
    failed |= registrar->Add<ChapterDlg>(FINISHING_CLASS("ChapterDlg"));
    failed |= registrar->Add<ChapterDlg1M>(FINISHING_CLASS("ChapterDlg1M"));
    failed |= registrar->Add<PrintPositionDlg>(FINISHING_CLASS("PrintPositionDlg"));
    failed |= registrar->Add<PrintPositionDlg1M>(FINISHING_CLASS("PrintPositionDlg1M"));
    failed |= registrar->Add<DivideOutputDlg>(FINISHING_CLASS("DivideOutputDlg"));
    failed |= registrar->Add<DivideOutputDlg1M>(FINISHING_CLASS("DivideOutputDlg1M"));
    failed |= registrar->Add<FinishingDetailSetDlg>(FINISHING_CLASS("FinishingDetailSetDlg"));
    failed |= registrar->Add<FinishingDetailView>(FINISHING_CLASS("FinishingDetailView"));
    return failed ? -1 : 0;
}
