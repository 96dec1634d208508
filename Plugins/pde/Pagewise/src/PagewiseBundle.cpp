// The bundle's entry point: the framework asks it for the classes it creates by name.
#include "Pagewise.h"

// extern "C" keeps the name unmangled, so that it can be looked up as written. The results are
// joined with |=, so a failed class does not stop the later ones from being registered; one
// failure is enough for -1.
extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* registrar) {
    if (!registrar) return -1;
    int failed = 0;
    // Nothing checks the type against the text: both have to name the same class, or the framework
    // would create the wrong one.
    failed |= registrar->Add<PagewiseMainPlugin>(PAGEWISE_CLASS("PagewiseMainPlugin"));
    failed |= registrar->Add<PagewisePlugin>(PAGEWISE_CLASS("PagewisePlugin"));
    failed |= registrar->Add<PagewiseCoreView>(PAGEWISE_CLASS("PagewiseCoreView"));
    failed |= registrar->Add<PagewiseMain>(PAGEWISE_CLASS("PagewiseMain"));
    failed |= registrar->Add<PagewiseMain1M>(PAGEWISE_CLASS("PagewiseMain1M"));
    failed |= registrar->Add<ListEditDlg>(PAGEWISE_CLASS("ListEditDlg"));
    failed |= registrar->Add<ListEditDlg1M>(PAGEWISE_CLASS("ListEditDlg1M"));
    failed |= registrar->Add<PunchDlg>(PAGEWISE_CLASS("PunchDlg"));
    failed |= registrar->Add<PunchDlg1M>(PAGEWISE_CLASS("PunchDlg1M"));
    failed |= registrar->Add<StapleDlg>(PAGEWISE_CLASS("StapleDlg"));
    failed |= registrar->Add<StapleDlg1M>(PAGEWISE_CLASS("StapleDlg1M"));
    failed |= registrar->Add<PagewiseDetailView>(PAGEWISE_CLASS("PagewiseDetailView"));
    return failed ? -1 : 0;
}
