/*
 * Puts the Output pane into the print dialog and decides, when the user prints, whether the job
 * may go out. CMDefinePaneKind registers the pane and sub-window outlets, and CMInitialize fills
 * mOutputContext with the session and returns its address, so plug-in and dialogs work on one
 * shared block. CMShouldPrint reads the session and the dialogs from that block, shows the pop-ups
 * the settings ask for and turns their result into a yes or no. CMReleasePluginOutlet releases the
 * outlets and empties the block, after which CMInitialize has to run again before the session can
 * be used.
 */
#include <new>

#include "output/OutputPlugin.h"
#include "output/OutputUtil.h"
#include "pde/PPD.h"
#include "pde/Waiting.h"

cf::Value OutputMainPlugin::CMPluginName() { return cf::Value::string(OUTPUT_CLASS("OutputPlugin")); }
cf::Value OutputMainPlugin::CMCommViewName() { return cf::Value::string(OUTPUT_CLASS("OutputCoreView")); }

cf::Value OutputPlugin::CMNibName() { return cf::Value::string("Output"); }
cf::Value OutputPlugin::CMPluginName() { return cf::Value::string("Output"); }
cf::Value OutputPlugin::CMPanelKind() { return cf::Value::string("jp.zr-VELORAN.print.pde.48Q-5t.Output"); }

// Builds a new array on each call and hands it to the caller. The non-throwing new turns a failed
// allocation of the array object into a null result, so callers must test for it.
std::unique_ptr<cf::MutableArray> OutputPlugin::CMSupportedPPDOptionKeys() {
    std::unique_ptr<cf::MutableArray> keys(new (std::nothrow) cf::MutableArray());
    if (!keys) return nullptr;
    for (const char* key :
         {"ZRCollate",      "Offset",           "OutputMethod",     "SendEMail",       "ZRAuthentication",
          "ZRSection",      "SecureName",       "SecureKey",        "EasySecureName",  "EasySecureKey",
          "SecureHidePass", "BoxName",          "BoxNumber",        "JobNameType",     "JobName",
          "EmailAddress",   "UserType",         "JobNameType",      "UserName",        "UserKey",
          "SectionName",    "SectionKey",       "CertServerType",   "SectionKey",      "CertServerNum",
          "SectionKey",     "CertDomainName",   "CertDeptCode",     "CertDeptKey",     "CertServerNames",
          "NameServerEnable", "NameServerPublic", "PopupSecureMode", "NameCertServerType"})
        CoArrayAddObject(keys.get(), key);
    return keys;
}

void OutputPlugin::CMDefinePaneKind() {
    const PaneTableEntry table[] = {
        {"Main", "1MP", oOutput1MP, kPaneTypePane},
        {"Main", "2MP", oOutput2MP, kPaneTypePane},
        {"SecurePrint", "1M", oSecure1M, kPaneTypeSubWindow},
        {"SecurePrint", "2M", oSecure2M, kPaneTypeSubWindow},
        {"SecurePrint", "1P", oSecure1P, kPaneTypeSubWindow},
        {"AccountTrack", "1M", oAccount1M, kPaneTypeSubWindow},
        {"AccountTrack", "1P", oAccount1P, kPaneTypeSubWindow},
        {"StoreInBox", "1M", oBox1M, kPaneTypeSubWindow},
        {"JobName", "1P", oJobname1P, kPaneTypeSubWindow},
        {"Authentication", "1M", oAuthentic1M, kPaneTypeSubWindow},
        {"NameServer", "1M", oIntermediate1M, kPaneTypeSubWindow},
        {"NameServer", "2M", oIntermediate2M, kPaneTypeSubWindow},
        {"NameServer", "3M", oIntermediate3M, kPaneTypeSubWindow},
        {"SendEmail", "1MP", oEmail1, kPaneTypeSubWindow},
        {"Admin", "1M", oAdmin1M, kPaneTypeSubWindow},
        {"Admin", "2M", oAdmin2M, kPaneTypeSubWindow},
        {"Admin", "3M", oAdmin3M, kPaneTypeSubWindow},
        {"Admin", "4M", oAdmin4M, kPaneTypeSubWindow},
        {"Admin", "5M", oAdmin5M, kPaneTypeSubWindow},
        {"ServerSet", "1M", oServerSet1M, kPaneTypeSubWindow},
        {"Popup", "1M", oPopup1M, kPaneTypeSubWindow},
        {"DetailSet", nullptr, oDetailSet, kPaneTypeSubWindow},
        {nullptr, nullptr, oDetailInfo, kPaneTypeDetailView},
    };
    // The size is passed in bytes, not rows, so a row can be added to the table without touching
    // this call.
    SpSetPaneTable(table, sizeof table);
    mOutputContext.ViewInfo.DetailView = oDetailInfo;
    mOutputContext.oIntermediate2M = oIntermediate2M;
}

// The result points at a member, so it is valid only as long as the plug-in object lives. Without
// a product name the answer is null, though session and wait window are already set by then.
void* OutputPlugin::CMInitialize() {
    mOutputContext.ZRSession = SpZRSession();
    mOutputContext.waitWindow = SpWaitingWindow();
    if (PDECoreGetPPDProductNameArgument(mOutputContext.ZRSession).isNull()) return nullptr;
    return &mOutputContext;
}

void OutputPlugin::CMTerminate() {}

bool OutputPlugin::CMDoCleanJobticketAndPlist() { return true; }

// Shows a dialog at Print under the queue's nickname; its own title comes back afterwards.
int32_t OutputPlugin::showAtPrint(ZRSubWindow* window, bool useDontShow, bool withHooks) {
    const std::string title = window->title;
    cf::Value nickname = CreateNickNameCFStringFromPPDArgument(mOutputContext.ZRSession);
    // A nickname that is not text leaves the window under its own title.
    if (const std::string* text = nickname.asString()) window->title = *text;
    // The hooks run only when the caller asks for them and the window really is an
    // OutputPopupDialog; otherwise the cast gives null and both calls are skipped.
    auto* hooks = withHooks ? dynamic_cast<OutputPopupDialog*>(window) : nullptr;
    if (hooks) hooks->beforeAsPopupDlg();
    int32_t result = window->willShow(nullptr, useDontShow);
    if (hooks) hooks->afterAsPopupDlg();
    window->title = title;
    return result;
}

// Runs up to two dialogs in turn: name server or authentication and account first, then secure
// print. A result of 2 means the job must not go out. If the name-server dialog gives 2, the
// printed flag is lowered and the secure dialog is never shown.
bool OutputPlugin::CMShouldPrint() {
    ZRSession session = mOutputContext.ZRSession;
    // Raised before the dialogs open because UtilOutput_CMSaveValues reads this flag and stores
    // nothing for a dialog that pops up at Print.
    PDECoreSetPrintedArgument(session, true);
    int32_t last = 0;
    if (IsNameServerEnableArgument(session)) {
        if (ZRSubWindow* server = mOutputContext.oIntermediate)
            last = showAtPrint(server, !IsPopupAuthenticationEnableArgument(session), true);
    } else if ((IsPopupAccountTrackEnableArgument(session) || IsPopupAuthenticationEnableArgument(session)) &&
               mOutputContext.oPopup) {
        // PopupDlg1M saves its fields only while popResult is nonzero; its OK then sets 1 and its
        // Cancel 0.
        mOutputContext.popResult = 1;
        last = mOutputContext.oPopup->willShow(nullptr, false);
    }
    if (last == 2) {
        PDECoreSetPrintedArgument(session, false);
        return false;
    }
    ZRSubWindow* secure = mOutputContext.oSecurePrint;
    auto* popupable = dynamic_cast<OutputPopupDialog*>(secure);
    if (secure && popupable && popupable->isDialogPopupable()) {
        // Raised just for the time the dialog is up, so a later opening from the pane does not
        // count as a pop-up.
        mOutputContext.isSecurePopup = 1;
        last = showAtPrint(secure, false, false);
        mOutputContext.isSecurePopup = 0;
    }
    // If no secure dialog was shown, last still holds the first stage's result, which cannot be 2
    // here, so the job goes out.
    bool answer = last != 2;
    PDECoreSetPrintedArgument(session, answer);
    return answer;
}

void OutputPlugin::CMReleasePluginOutlet() {
    oOutput1MP.release();
    oOutput2MP.release();
    oSecure1M.release();
    oSecure2M.release();
    oSecure1P.release();
    oAccount1M.release();
    oAccount1P.release();
    oBox1M.release();
    oJobname1P.release();
    oAuthentic1M.release();
    oIntermediate1M.release();
    oIntermediate2M.release();
    oIntermediate3M.release();
    oEmail1.release();
    oAdmin1M.release();
    oAdmin2M.release();
    oAdmin3M.release();
    oAdmin4M.release();
    oAdmin5M.release();
    oServerSet1M.release();
    oPopup1M.release();
    oDetailSet.release();
    oDetailInfo.release();
    // The block holds copies of outlets released above, so it is emptied last and keeps none of
    // them.
    mOutputContext = _OutputPluginContextBlock{};
}
