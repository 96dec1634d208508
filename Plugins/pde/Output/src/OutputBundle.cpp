// The bundle's entry point: the framework asks it for the classes it creates by name.
#include "AccountTrackDlg.h"
#include "AdminDlg2M.h"
#include "AuthenticationDlg.h"
#include "NameServerDlg.h"
#include "OutputDetail.h"
#include "OutputDialogs.h"
#include "OutputMain.h"
#include "PopupDlg.h"
#include "SecurePrintDlg.h"
#include "output/AdminDlg.h"
#include "output/OutputPlugin.h"

// Returns 0 when each registration below reported zero, and -1 when one did not or when there is
// no registrar. C linkage keeps the symbol's name unmangled, so it can be found by its plain name.
extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* registrar) {
    // Every line below calls through this pointer, so a null one is turned away before the first
    // class is added.
    if (!registrar) return -1;
    // Results are OR-ed together: a later zero cannot clear an earlier failure, and the remaining
    // classes are still added after one fails. Results of 0, -1, 0 leave -1 here.
    int failed = 0;
    // The type and the text are written separately on each line, so renaming a class means
    // changing both.
    failed |= registrar->Add<OutputMainPlugin>(OUTPUT_CLASS("OutputMainPlugin"));
    failed |= registrar->Add<OutputPlugin>(OUTPUT_CLASS("OutputPlugin"));
    failed |= registrar->Add<OutputCoreView>(OUTPUT_CLASS("OutputCoreView"));
    failed |= registrar->Add<OutputMain>(OUTPUT_CLASS("OutputMain"));
    failed |= registrar->Add<OutputMain1MP>(OUTPUT_CLASS("OutputMain1MP"));
    failed |= registrar->Add<OutputDetailView>(OUTPUT_CLASS("OutputDetailView"));
    failed |= registrar->Add<OutputDetailSetDlg>(OUTPUT_CLASS("OutputDetailSetDlg"));
    failed |= registrar->Add<StoreInBoxDlg>(OUTPUT_CLASS("StoreInBoxDlg"));
    failed |= registrar->Add<StoreInBoxDlg1M>(OUTPUT_CLASS("StoreInBoxDlg1M"));
    failed |= registrar->Add<SendEmailDlg>(OUTPUT_CLASS("SendEmailDlg"));
    failed |= registrar->Add<SendEmailDlg1MP>(OUTPUT_CLASS("SendEmailDlg1MP"));
    failed |= registrar->Add<JobNameDlg>(OUTPUT_CLASS("JobNameDlg"));
    failed |= registrar->Add<JobNameDlg1P>(OUTPUT_CLASS("JobNameDlg1P"));
    failed |= registrar->Add<SecurePrintDlg>(OUTPUT_CLASS("SecurePrintDlg"));
    failed |= registrar->Add<SecurePrintDlg1M>(OUTPUT_CLASS("SecurePrintDlg1M"));
    failed |= registrar->Add<SecurePrintDlg1P>(OUTPUT_CLASS("SecurePrintDlg1P"));
    failed |= registrar->Add<SecurePrintDlg2M>(OUTPUT_CLASS("SecurePrintDlg2M"));
    failed |= registrar->Add<AccountTrackDlg>(OUTPUT_CLASS("AccountTrackDlg"));
    failed |= registrar->Add<AccountTrackDlg1M>(OUTPUT_CLASS("AccountTrackDlg1M"));
    failed |= registrar->Add<AccountTrackDlg1P>(OUTPUT_CLASS("AccountTrackDlg1P"));
    failed |= registrar->Add<Authentication>(OUTPUT_CLASS("Authentication"));
    failed |= registrar->Add<Authentication1M>(OUTPUT_CLASS("Authentication1M"));
    failed |= registrar->Add<ServerSetDlg>(OUTPUT_CLASS("ServerSetDlg"));
    failed |= registrar->Add<ServerSetDlg1M>(OUTPUT_CLASS("ServerSetDlg1M"));
    failed |= registrar->Add<PopupDlg>(OUTPUT_CLASS("PopupDlg"));
    failed |= registrar->Add<PopupDlg1M>(OUTPUT_CLASS("PopupDlg1M"));
    failed |= registrar->Add<AdminDlg>(OUTPUT_CLASS("AdminDlg"));
    failed |= registrar->Add<AdminDlg1M>(OUTPUT_CLASS("AdminDlg1M"));
    failed |= registrar->Add<AdminDlg3M>(OUTPUT_CLASS("AdminDlg3M"));
    // These two functions add to the same registrar, and a nonzero result from them fails the
    // whole call just like a line above.
    failed |= RegisterNameServerClasses(registrar);
    failed |= RegisterAdminDlg2MClasses(registrar);
    // OR-ing can mix different codes into a new one (1 and 2 give 3), so only zero or nonzero is
    // passed on.
    return failed ? -1 : 0;
}
