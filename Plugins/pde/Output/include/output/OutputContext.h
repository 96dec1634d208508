// What every Output view shares: the class names, the pane's key table,
// the context block the plug-in object hands to each view, and the hooks
// of a dialog that Print may show.
#pragma once

#include <cstdint>

#include "pde/ControlData.h"
#include "pde/Object.h"
#include "pde/Tables.h"
#include "pde/Views.h"
#include "pde/Waiting.h"

#define OUTPUT_CLASS(name) name ZR_CLASS_SUFFIX

// The shared key table of every Output view (the pane's).
const _KEYTABLE_UICST_PPD* OutputPPDKeyTable(int32_t* count);

struct OutputViewInfo {
    ZRDetailView* DetailView = nullptr;
};

// The one record every Output view shares.
struct _OutputPluginContextBlock {
    ::ZRSession ZRSession = nullptr;
    char onOKFlag = 0;                    // last sub-dialog: 1 OK, 0 Cancel
    pde::WaitingWindow* waitWindow = nullptr;  // the framework's waiting window
    ZRSubWindow* oIntermediate2M = nullptr;
    ZRSubWindow* oIntermediate = nullptr;  // the intermediate-server dialog chosen
    ZRSubWindow* oPopup = nullptr;         // the print-time authentication and account-track dialog
    ZRSubWindow* oSecurePrint = nullptr;   // the secure-print dialog chosen
    unsigned char isSecurePopup = 0;       // 1 while Print shows the secure-print dialog
    int32_t StoreInBoxDlgType = 0;
    OutputViewInfo ViewInfo;
    unsigned char popResult = 0;
    unsigned char isDinamicMidSrv = 0;     // the intermediate server is the device-described one
    PDEControlDataRef cMainAuthCheckBox = nullptr;
    PDEControlDataRef cMainAccountCheckBox = nullptr;
};

// What a dialog shown at Print may add around it; a dialog without it counts as NO.
class OutputPopupDialog {
public:
    virtual ~OutputPopupDialog() = default;
    virtual void beforeAsPopupDlg() {}
    virtual void afterAsPopupDlg() {}
    virtual bool isDialogPopupable() { return false; }
};
