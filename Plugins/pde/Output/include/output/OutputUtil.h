// What the Output views share: the save box, do-not-show box, ID and
// password fields of a sub-dialog; the administrator tests that decide what
// pops up at Print; the administrator settings file; the icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "common/PrintSettings.h"
#include "pde/ControlData.h"
#include "pde/Session.h"
#include "pde/Views.h"

// One control of a sub-dialog with the key it saves under; a null outlet is skipped.
struct SubWindowPair {
    pde::Control* outlet = nullptr;
    const char* Key = nullptr;
    PDEControlDataRef data = nullptr;  // the registered row of the outlet
};

struct SubWindowData {
    SubWindowPair saveSetting;
    SubWindowPair showSetting;
    SubWindowPair IDText;
    SubWindowPair PasswordText;
};

// The administrator dialogs (each variant derives from this kind class).
class AdminDlg : public ZRSubWindow {
public:
    // 1 while the certificate simple-authentication box is on.
    virtual int32_t isCertSimpleAuthReqState() { return 0; }

    void* mPluginContext = nullptr;  // the bundle's context block
    ZRSession mZRSession = nullptr;
    PDEControlTableRef mCTLtableRef = nullptr;
    std::vector<int32_t> mPlistIDs;  // the controls whose values AdminPList keeps
    int32_t mPlistIDCount = 0;
    char mIsAdmin = 0;               // AdminPList may be written
    cf::Value tmpCustomAESKey;       // the key text when the dialog was shown
};

// Sub-dialog save and load. The pairs are bound to the rows of table.
void UtilOutput_SubWindowTypePW(PDEControlTableRef table, SubWindowPair saveSetting, SubWindowPair showSetting,
                                SubWindowPair idText, SubWindowPair passwordText, SubWindowData* record);
bool UtilOutput_isSavePreference(const SubWindowData* record);
bool UtilOutput_isLoadPreference(PMPrintSettings settings, const SubWindowData* record);
int32_t UtilOutput_CMSaveValues(ZRSubWindow* view, PMPrintSettings settings, int32_t container,
                                const SubWindowData* record, ZRSession session, bool popsUp);
int32_t UtilOutput_CMLoadValues(ZRSubWindow* view, PMPrintSettings settings, int32_t container,
                                const SubWindowData* record, ZRSession session, bool popsUp);
void UtilOutput_loadDictBoolean(PMPrintSettings settings, const SubWindowPair& box);
void UtilOutput_loadDictEditText(ZRSubWindow* view, PMPrintSettings settings, const SubWindowPair& field);
void UtilOutput_saveDictBoolean(PMPrintSettings settings, const SubWindowPair& box);

// Administrator and job-ticket tests.
bool IsPopupAuthenticationEnableArgument(ZRSession session);
bool IsPopupAccountTrackEnableArgument(ZRSession session);
bool IsPopupSecurePrintEnableArgument(ZRSession session);
bool IsNameServerEnableArgument(ZRSession session);
bool IsMainAuthenticationEnableArgument(ZRSession session);
bool IsMainAccountTrackEnableArgument(ZRSession session);
bool IsCertSimpleAuthReqEnableArgument(ZRSession session);
bool IsKeepUserPassInfoFromUserPlist(ZRSession session, int32_t container);
bool IsSecurePrintSaveEnableArgument(ZRSession session);
bool IsNameServerPublicUserArgument(ZRSession session);
bool UtilOutput_JobTicketValueCompareArgument(ZRSession session, const char* key, const char* text);
bool bJudgementPrinterTypeByAccountTrackArgument(ZRSession session);
int32_t UtilOutput_IsSecurePrintMode(ZRSession session);  // 0 "ID", 1 "IDPW", -1 otherwise

// The administrator settings file. 0 when AdminPList was written; -1 when
// it was not (not writable, or the write failed: then the user is told and
// every value stays as it was).
int32_t UtilOutput_AdminSaveToAdminPlist(AdminDlg* dialog, ZRSession session);
void UtilOutput_AdminSaveValues(PMPrintSettings dictionary, int32_t container, PDEControlTableRef table,
                                const int32_t* ids, int32_t count, ZRSession session);
void UtilOutput_AdminLoadFromAdminPlist(PDEControlTableRef table, const int32_t* ids, int32_t count,
                                        ZRSession session);
int32_t UtilOutput_IsIntermediateServerOn2Off(PMPrintSettings dictionary);
void UtilOutput_AdminIntermediatePublicSet2OnArgument(ZRSession session);
void UtilOutput_NameServerSetDefault(ZRSession session);

// Re-encoding when the administrator's custom key changes (old or new null: no key).
void UtilOutput_AdminReplaceCustomAESTicketDict(PMPrintSettings dictionary, const cf::Value& oldKey,
                                                const cf::Value& newKey, ZRSession session);
int32_t UtilOutput_AdminReplaceCustomAESTicket(ZRSession session, const cf::Value& oldKey, const cf::Value& newKey);
// The custom key text that a settings dictionary of AdminPList form turns on, or null.
cf::Value UtilOutput_CustomKeyOfAdminDictionary(PMPrintSettings dictionary, ZRSession session);

// The login name of the user running the dialog; empty when there is none.
std::string UtilOutput_LoginName();

// Icons of the output dialogs (kinds 0 to 9).
void DrawOutputIconArgument(ZRSession session, pde::Control* control, int32_t kind);
