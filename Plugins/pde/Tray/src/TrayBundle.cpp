// The bundle's entry point: the framework asks it for the classes it creates by name.
#include "CarbonCopyDlg.h"
#include "PaperTypeDlg.h"
#include "TrayDetailView.h"
#include "TrayListDlg.h"
#include "TrayPane.h"
#include "TrayPlugin.h"

// Each registration pairs a class with its own name through TRAY_CLASS. A class left out of this
// list is not registered here under any name, so a new view or dialog class needs its own line.
extern "C" ZR_PDE_EXPORT int ZRPDERegisterClasses(pde::ClassRegistrar* registrar) {
    if (!registrar) return -1;
    // The results are OR-ed together rather than checked one by one, so a failed Add does not keep
    // the later classes from being registered. One nonzero result is enough to make the function
    // return -1 at the end.
    int failed = 0;
    failed |= registrar->Add<TrayMainPlugin>(TRAY_CLASS("TrayMainPlugin"));
    failed |= registrar->Add<TrayPlugin>(TRAY_CLASS("TrayPlugin"));
    failed |= registrar->Add<TrayCoreView>(TRAY_CLASS("TrayCoreView"));
    failed |= registrar->Add<TrayMain>(TRAY_CLASS("TrayMain"));
    failed |= registrar->Add<TrayMain1M>(TRAY_CLASS("TrayMain1M"));
    failed |= registrar->Add<TrayMain2M>(TRAY_CLASS("TrayMain2M"));
    failed |= registrar->Add<TrayMain1P>(TRAY_CLASS("TrayMain1P"));
    failed |= registrar->Add<TrayListDlg>(TRAY_CLASS("TrayListDlg"));
    failed |= registrar->Add<TrayListDlg1M>(TRAY_CLASS("TrayListDlg1M"));
    failed |= registrar->Add<TrayListDlg2M>(TRAY_CLASS("TrayListDlg2M"));
    failed |= registrar->Add<TrayListDlg3M>(TRAY_CLASS("TrayListDlg3M"));
    failed |= registrar->Add<CarbonCopyDlg>(TRAY_CLASS("CarbonCopyDlg"));
    failed |= registrar->Add<CarbonCopyDlg1M>(TRAY_CLASS("CarbonCopyDlg1M"));
    failed |= registrar->Add<PaperTypeDlg>(TRAY_CLASS("PaperTypeDlg"));
    failed |= registrar->Add<PaperTypeDlg2M>(TRAY_CLASS("PaperTypeDlg2M"));
    failed |= registrar->Add<TrayDetailView>(TRAY_CLASS("TrayDetailView"));
    return failed ? -1 : 0;
}
