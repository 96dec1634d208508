/*
 * Moves the Output settings between dialog controls, the job ticket, the user's settings file and
 * the administrator's file AdminPList, and answers yes-or-no questions about them. Sub-dialogs
 * first bind their controls into a SubWindowData record, which the load and save helpers then work
 * from. The administrator dialog saves through UtilOutput_AdminSaveToAdminPlist, which also moves
 * credentials between file and ticket and re-encodes stored values when the custom key changes.
 * Changes to the user's file are made under a SettingsFileLock held from the read to the write.
 * The icon table at the end is addressed by position.
 */
#include "output/OutputUtil.h"

#include <pwd.h>
#include <unistd.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/CFUtilities.h"
#include "pde/Alerts.h"
#include "pde/Encoding.h"
#include "pde/Focus.h"
#include "pde/JobTicket.h"
#include "pde/Objects.h"
#include "pde/PPD.h"
#include "pde/SettingsFiles.h"

namespace {

const cf::Value kTrue = cf::Value::string("True");

// Works on text only: a stored boolean true has no string and answers false. AdminPList switches
// are written as text, so they are tested here, not with isBooleanTrue.
bool isTrueIgnoringCase(const cf::Value& v) { return v.asString() && CFStringEqualTo(v, kTrue, 0); }

// The counterpart for real booleans, as UtilOutput_saveDictBoolean writes them; the text "True"
// answers false here, and so does a null dictionary or key.
bool isBooleanTrue(PMPrintSettings settings, const char* key) {
    if (!settings || !key) return false;
    std::optional<bool> b = ZRDictionaryGetValue(settings, key).asBoolean();
    return b && *b;
}

// Finds the row by the control's address. The table keeps ownership of the row, so the pointer
// must not outlive the table.
PDEControlDataRef rowOf(PDEControlTableRef table, pde::Control* control) {
    if (!table || !control) return nullptr;
    for (auto& row : table->rows) {
        if (row->control == control) return row.get();
    }
    return nullptr;
}

// A control without a row gets null data; the load helpers then write to the control itself.
SubWindowPair bound(PDEControlTableRef table, SubWindowPair pair) {
    pair.data = rowOf(table, pair.outlet);
    return pair;
}

// A pop-up key of AdminPList: its value, else the product's default while the file exists.
bool adminPopupEnabled(ZRSession session, const char* key) {
    ZRSettingsOwner admin = CreateAdminPListDictionaryArgument(session);
    if (!admin) return false;
    cf::Value value;
    // Stored text wins over the product default, whatever it says: "False" in the file with a
    // default of true gives false. An absent key or one without text falls through to the default.
    if (ZRDictionaryGetValueIfPresent(admin.get(), key, &value) && value.asString()) return isTrueIgnoringCase(value);
    cf::Value output = MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), "Output", session);
    cf::Value popup = CFDictionaryGetValueWithType(
        CFDictionaryGetValueWithType(output, "Admin", kZRTypeDictionary), key, kZRTypeDictionary);
    return CFDictionaryGetBoolean(popup, "Default");
}

bool ticketIsTrueIgnoringCase(ZRSession session, const char* key) {
    cf::Value value;
    return PDECustomGetJobTicketPPDDict(session, key, &value) == 0 && isTrueIgnoringCase(value);
}

void setOrRemove(PMPrintSettings settings, const std::string& key, const cf::Value& value) {
    if (!settings) return;
    if (value.isNull())
        ZRDictionaryRemoveValue(settings, key);  // property lists hold no null: no value is no key
    else
        ZRDictionarySetValue(settings, key, value);
}

// Null stands for "no custom key", and two nulls are equal. So going from no key to a first key
// counts as a change and triggers the re-encoding, while having none before and after does not.
bool sameKeyText(const cf::Value& a, const cf::Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return CFStringEqualTo(a, b, 1);
}

// The credentials that stand in AdminPList while certificate simple authentication is on.
constexpr const char* kParkedCredentials[] = {"UserName", "UserKey", "NameServerUserName", "NameServerPassword"};

// The fields emptied when the name server is switched off. NameServerPublic is not among them
// because it gets its default back instead of being removed.
constexpr const char* kIntermediateKeys[] = {"NameServerName", "NameServerUserName", "NameServerPassword",
                                             "NameServerProjectCode", "NameServerProjectPassword"};

}  // namespace

// ---------------------------------------------------------------------------
// Sub-dialog save and load

void UtilOutput_SubWindowTypePW(PDEControlTableRef table, SubWindowPair saveSetting, SubWindowPair showSetting,
                                SubWindowPair idText, SubWindowPair passwordText, SubWindowData* record) {
    // Fills the record from pairs that need only an outlet and a key; the data pointer of each is
    // looked up here and overwrites what the caller passed. Call it after the control table
    // exists, or the pairs stay without rows.
    if (!record) return;
    record->saveSetting = bound(table, saveSetting);
    record->showSetting = bound(table, showSetting);
    record->IDText = bound(table, idText);
    record->PasswordText = bound(table, passwordText);
}

// Asks the check box as it stands on screen, while UtilOutput_isLoadPreference asks the stored
// settings. The two can differ until the dialog is saved.
bool UtilOutput_isSavePreference(const SubWindowData* record) {
    return record && record->saveSetting.outlet && record->saveSetting.outlet->state == 1;
}

bool UtilOutput_isLoadPreference(PMPrintSettings settings, const SubWindowData* record) {
    return record && isBooleanTrue(settings, record->saveSetting.Key);
}

// An absent key switches the box off. UtilOutput_loadDictEditText differs: there an absent key
// leaves the field as it was.
void UtilOutput_loadDictBoolean(PMPrintSettings settings, const SubWindowPair& box) {
    if (!box.outlet || !box.Key) return;
    int32_t on = isBooleanTrue(settings, box.Key) ? 1 : 0;
    if (box.data)
        PDEControlDataSetIntValue(box.data, on, 0);
    else
        box.outlet->state = on;
}

void UtilOutput_loadDictEditText(ZRSubWindow* view, PMPrintSettings settings, const SubWindowPair& field) {
    if (!view || !field.outlet || !field.Key) return;
    cf::Value stored;
    if (!ZRDictionaryGetValueIfPresent(settings, field.Key, &stored)) return;
    // Stored text may be encoded, so it goes through the view's decoder first; a null result
    // leaves the field unchanged.
    cf::Value text = view->SpDecode(cf::Value::string(field.Key), stored);
    if (text.isNull()) return;
    if (field.data)
        PDEControlDataSetStringValue(field.data, text);
    else
        field.outlet->text = *text.asString();
}

void UtilOutput_saveDictBoolean(PMPrintSettings settings, const SubWindowPair& box) {
    if (!settings || !box.outlet || !box.Key) return;
    ZRDictionarySetValue(settings, box.Key, cf::Value::boolean(box.outlet->state == 1));
}

// Stores the ID and password fields of a sub-dialog. The job ticket gets them whether or not the
// save box is ticked; other containers get them only when it is. Pop-up dialogs are skipped while
// the job is being printed. The result is 0 in each case, so it tells the caller nothing about
// what was stored.
int32_t UtilOutput_CMSaveValues(ZRSubWindow*, PMPrintSettings settings, int32_t container,
                                const SubWindowData* record, ZRSession session, bool popsUp) {
    if (!record || !settings) return 0;
    if (popsUp && PDECoreIsPrintedArgument(session)) return 0;
    if (container == kContainerJobTicket) {
        // The save and show choices belong to the user's settings, so their keys are taken out of
        // the job ticket before the fields go in.
        if (record->saveSetting.Key) ZRDictionaryRemoveValue(settings, record->saveSetting.Key);
        if (record->showSetting.Key) ZRDictionaryRemoveValue(settings, record->showSetting.Key);
    } else if (!UtilOutput_isSavePreference(record)) {
        return 0;
    }
    for (const SubWindowPair* field : {&record->IDText, &record->PasswordText}) {
        if (!field->outlet || !field->Key) continue;
        MyTicketSetKeyValueArgument(settings, container, field->Key, cf::Value::string(field->outlet->text), true,
                                    session);
    }
    return 0;
}

int32_t UtilOutput_CMLoadValues(ZRSubWindow* view, PMPrintSettings settings, int32_t container,
                                const SubWindowData* record, ZRSession, bool popsUp) {
    if (!record) return 0;
    if (container == kContainerUserPList) {
        // The save box must be loaded first, because the next test reads its state. With a stored
        // value of false the function stops there and leaves the show box and both text fields
        // alone.
        UtilOutput_loadDictBoolean(settings, record->saveSetting);
        if (!UtilOutput_isSavePreference(record)) return 0;
        UtilOutput_loadDictBoolean(settings, record->showSetting);
    }
    UtilOutput_loadDictEditText(view, settings, record->IDText);
    // A dialog that pops up at Print gets its ID filled in but not its password, which is left for
    // the user to type.
    if (popsUp) return 0;
    UtilOutput_loadDictEditText(view, settings, record->PasswordText);
    return 0;
}

// ---------------------------------------------------------------------------
// Administrator and job-ticket tests

bool IsPopupAuthenticationEnableArgument(ZRSession session) { return adminPopupEnabled(session, "PopupAuthentication"); }
bool IsPopupAccountTrackEnableArgument(ZRSession session) { return adminPopupEnabled(session, "PopupAccountTrack"); }
bool IsPopupSecurePrintEnableArgument(ZRSession session) { return adminPopupEnabled(session, "PopupSecurePrint"); }

// Three texts count as on: "True", "NameServer" and "DeviceName". Unlike the pop-up switches
// above, an absent value is off and no product default is consulted.
bool IsNameServerEnableArgument(ZRSession session) {
    ZRSettingsOwner admin = CreateAdminPListDictionaryArgument(session);
    if (!admin) return false;
    cf::Value value = ZRDictionaryGetValue(admin.get(), "NameServerEnable");
    if (!value.asString()) return false;
    for (const char* on : {"True", "NameServer", "DeviceName"}) {
        if (CFStringEqualTo(value, cf::Value::string(on), 0)) return true;
    }
    return false;
}

// Asks the job ticket, not AdminPList: whether this job uses authentication, as opposed to whether
// the administrator wants a pop-up for it.
bool IsMainAuthenticationEnableArgument(ZRSession session) { return ticketIsTrueIgnoringCase(session, "ZRAuthentication"); }
bool IsMainAccountTrackEnableArgument(ZRSession session) { return ticketIsTrueIgnoringCase(session, "ZRSection"); }

bool IsCertSimpleAuthReqEnableArgument(ZRSession session) {
    return CoreJobTicketValueCompareArgument("CertSimpleAuthReq", kTrue, session);
}

bool IsKeepUserPassInfoFromUserPlist(ZRSession session, int32_t container) {
    return container == kContainerUserPList && IsCertSimpleAuthReqEnableArgument(session);
}

bool IsSecurePrintSaveEnableArgument(ZRSession session) {
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    return isBooleanTrue(user.get(), "SecureSaveConfig");
}

// Compares the exact text, so "true" does not count as public.
bool IsNameServerPublicUserArgument(ZRSession session) {
    cf::Value value;
    if (PDECustomGetJobTicketPPDDict(session, "NameServerPublic", &value) != 0) return false;
    return value.asString() && *value.asString() == "True";
}

bool UtilOutput_JobTicketValueCompareArgument(ZRSession session, const char* key, const char* text) {
    if (!key || !text) return false;
    return CoreJobTicketValueCompareArgument(key, cf::Value::string(text), session);
}

// True when the product's entry gives the dialog type "1P", one of the two AccountTrack variants
// registered in OutputPlugin::CMDefinePaneKind; other text or none is false.
bool bJudgementPrinterTypeByAccountTrackArgument(ZRSession session) {
    cf::Value entry = MyEntryPListCreateCustomDictionaryArgument(PDECoreGetPPDProductNameArgument(session), session);
    cf::Value type = CFDictionaryGetValueWithType(CFDictionaryGetValueWithType(entry, "AccountTrack", kZRTypeDictionary),
                                                  "DialogType", kZRTypeString);
    return type.asString() && *type.asString() == "1P";
}

// Three answers, so do not test it as a boolean: 0 for "ID", 1 for "IDPW" and -1 for no session,
// no value or other text.
int32_t UtilOutput_IsSecurePrintMode(ZRSession session) {
    if (!session) return -1;
    cf::Value mode;
    if (PDECustomGetJobTicketPPDDict(session, "PopupSecureMode", &mode) != 0 || !mode.asString()) return -1;
    if (*mode.asString() == "ID") return 0;
    if (*mode.asString() == "IDPW") return 1;
    return -1;
}

// ---------------------------------------------------------------------------
// The administrator settings file

cf::Value UtilOutput_CustomKeyOfAdminDictionary(PMPrintSettings dictionary, ZRSession session) {
    if (!CFStringEqualTo(ZRDictionaryGetValue(dictionary, "CustomAESEnable"), kTrue, 0)) return {};
    cf::Value stored = ZRDictionaryGetValue(dictionary, "CustomAESKeyInfo");
    if (!stored.asString()) return {};
    // No custom key is passed, since the value being decoded is that key itself. An empty result
    // is returned as null, so callers meet one form of "no key".
    cf::Value key = MyCFStringCreateCopyWithDecodeArgument("CustomAESKeyInfo", stored, cf::Value(), session);
    return CFStringIsEmpty(key) ? cf::Value() : key;
}

// Returns 0 once AdminPList is written and -1 if it could not be read or written. The order
// matters: old key, credentials, dialog values, new key, re-encoding, write, and only then the job
// ticket and the user's file.
int32_t UtilOutput_AdminSaveToAdminPlist(AdminDlg* dialog, ZRSession session) {
    if (!dialog) return -1;
    ZRSettingsOwner admin = CreateAdminPlistZRDictionary(session);
    if (!admin) {  // a broken file is never overwritten, and the administrator hears why nothing was kept
        MyShowSimpleAlertArgument(0, cf::Value::string("Output_AdminSaveFailed"), 0, session);
        return -1;
    }
    if (!IsAdminPListWritableArgument(session)) return -1;
    // Has to be read before the dialog's values are saved, because the stored values can be
    // decoded only with the key they were encoded with.
    const cf::Value oldKey = MyCopyCustomEncryptionKeyArgument(session);

    bool wasOn = isTrueIgnoringCase(ZRDictionaryGetValue(admin.get(), "CertSimpleAuthReq"));
    bool nowOn = dialog->isCertSimpleAuthReqState() == 1;
    // Credentials that go back into the job ticket once the file is written.
    std::vector<std::pair<std::string, cf::Value>> backToTicket;
    // Switching on copies the credentials from the job ticket into the file. A credential the
    // ticket lacks is removed from the file: with UserName set and no UserKey, the file gets the
    // name and loses an older key.
    if (!wasOn && nowOn) {
        for (const char* key : kParkedCredentials) {
            cf::Value value;
            if (PDECustomGetJobTicketPPDDict(session, key, &value) != 0) value = cf::Value();
            setOrRemove(admin.get(), key, value);
        }
    } else if (wasOn && !nowOn) {
        // Switching off takes the credentials out of the file but only collects them, so that a
        // failed write does not leave them in the ticket.
        for (const char* key : kParkedCredentials) {
            cf::Value value;
            if (ZRDictionaryGetValueIfPresent(admin.get(), key, &value)) backToTicket.emplace_back(key, value);
            ZRDictionaryRemoveValue(admin.get(), key);
        }
    }

    dialog->CMSaveValues(admin.get(), kContainerAdminPList);
    // Read from the dictionary in memory, which already holds what the dialog saved but has not
    // reached the disk.
    const cf::Value newKey = UtilOutput_CustomKeyOfAdminDictionary(admin.get(), session);
    const bool keyChanged = !sameKeyText(oldKey, newKey);
    // The values parked in the file change key with it, in the same write.
    if (keyChanged) UtilOutput_AdminReplaceCustomAESTicketDict(admin.get(), oldKey, newKey, session);

    if (WriteAdminPlistDictionaryArgument(session, admin.get()) != 0) {
        MyShowSimpleAlertArgument(0, cf::Value::string("Output_AdminSaveFailed"), 0, session);
        return -1;
    }
    // These values are still encoded with the old key. They must be in the ticket before the next
    // step, which moves the ticket to the new key.
    for (const auto& [key, value] : backToTicket) PDECustomSetJobTicketPPDDict(session, key, value);
    // A failure here is reported but the function still returns 0, because the administrator's
    // file itself has been written.
    if (keyChanged && UtilOutput_AdminReplaceCustomAESTicket(session, oldKey, newKey) != 0)
        MyShowSimpleAlertArgument(0, cf::Value::string("Output_UserSettingsReencodeFailed"), 0, session);

    // Asked after the write, so the answers come from the settings just saved.
    if (IsNameServerEnableArgument(session) && IsPopupAuthenticationEnableArgument(session))
        UtilOutput_NameServerSetDefault(session);
    return 0;
}

// Works in two passes. Removing the keys inside the second loop would let a row without a value
// delete what an earlier row with the same key had just stored.
void UtilOutput_AdminSaveValues(PMPrintSettings dictionary, int32_t container, PDEControlTableRef table,
                                const int32_t* ids, int32_t count, ZRSession session) {
    if (!table || !session || !dictionary || !ids) return;
    for (int32_t i = 0; i < count; ++i) {
        PDEControlDataRef d = PDEControlDataGetByID(table, ids[i]);
        if (d && !d->key.empty()) ZRDictionaryRemoveValue(dictionary, d->key);
    }
    for (int32_t i = 0; i < count; ++i) {
        PDEControlDataRef d = PDEControlDataGetByID(table, ids[i]);
        if (!d || d->key.empty()) continue;
        if (d->kind == kControlKindCheckBox) {
            // Check boxes are stored as the text "True" or "False", the form
            // UtilOutput_AdminLoadFromAdminPlist and the tests above read back.
            bool on = PDEControlDataGetIntValue(d, 0) == 1;
            MyTicketSetKeyValueArgument(dictionary, container, d->key, cf::Value::string(on ? "True" : "False"), false,
                                        session);
            continue;
        }
        cf::Value value = PDEControlDataGetPPDValueString(session, d, 0);
        // The first pass has already removed the key, so a control without a value leaves no
        // entry, and the next load shows its default.
        if (value.isNull()) continue;
        MyTicketSetKeyValueArgument(dictionary, container, d->key, value, d->kind == kControlKindEditText, session);
    }
    // Looks at the value just written, not at a change: each save with the name server at "False"
    // or "None" clears the name-server fields again.
    if (container == kContainerAdminPList && UtilOutput_IsIntermediateServerOn2Off(dictionary) == 1)
        UtilOutput_AdminIntermediatePublicSet2OnArgument(session);
}

void UtilOutput_AdminLoadFromAdminPlist(PDEControlTableRef table, const int32_t* ids, int32_t count,
                                        ZRSession session) {
    if (!table || !session || !ids) return;
    ZRSettingsOwner admin = CreateAdminPListDictionaryArgument(session);
    // With an unreadable or empty file the controls keep what they show; defaults are set only for
    // single values absent from a file that has others.
    if (!admin || admin->count() == 0) return;
    const cf::Value customKey = MyCopyCustomEncryptionKeyArgument(session);
    for (int32_t i = 0; i < count; ++i) {
        PDEControlDataRef d = PDEControlDataGetByID(table, ids[i]);
        if (!d || d->key.empty()) continue;
        cf::Value value = ZRDictionaryGetValue(admin.get(), d->key);
        if (!value.asString() || value.asString()->empty()) {
            PDEControlDataSetDefaultSetting(d);
            PDEControlDataSetDefault(d);
        } else if (d->kind == kControlKindCheckBox) {
            PDEControlDataSetIntValue(d, isTrueIgnoringCase(value) ? 1 : 0, 0);
        } else if (d->kind == kControlKindEditText) {
            // Text that cannot be decoded shows as an empty field, never in its encoded form.
            cf::Value text = MyCFStringCreateCopyWithDecodeArgument(d->key, value, customKey, session);
            PDEControlDataSetStringValue(d, text.isNull() ? cf::Value::string("") : text);
        } else {
            PDEControlDataSetPPDValueString(d, value);
        }
    }
}

// Gives 1 for exactly "False" or "None". An absent value gives 0, so a dictionary without the
// switch does not cause the clearing.
int32_t UtilOutput_IsIntermediateServerOn2Off(PMPrintSettings dictionary) {
    cf::Value value = ZRDictionaryGetValue(dictionary, "NameServerEnable");
    const std::string* text = value.asString();
    return text && (*text == "False" || *text == "None") ? 1 : 0;
}

namespace {

// The product's default for public use, or "True" when the PPD names none, so the setting is never
// left without a value.
cf::Value publicDefault(ZRSession session) {
    cf::Value value = CopyPPDDefaultItem(session, "NameServerPublic");
    return value.isNull() ? kTrue : value;
}

}  // namespace

// Empties the name-server fields in the job ticket and in the user's file and sets
// NameServerPublic to its default. The ticket is handled first and also changes when the user's
// file cannot be read.
void UtilOutput_AdminIntermediatePublicSet2OnArgument(ZRSession session) {
    if (PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session)) {
        for (const char* key : kIntermediateKeys) {
            ZRDictionaryRemoveValue(ticket, key);
            // The ticket can hold a second entry for each field under the same name with "_2"
            // added, such as NameServerName_2; both have to go.
            ZRDictionaryRemoveValue(ticket, std::string(key) + "_2");
        }
        ZRDictionarySetValue(ticket, "NameServerPublic", publicDefault(session));
    }
    pde::SettingsFileLock lock(session);  // read, change and replace as one step
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    if (!user) return;  // a broken file is left alone
    for (const char* key : kIntermediateKeys) ZRDictionaryRemoveValue(user.get(), key);
    ZRDictionarySetValue(user.get(), "NameServerPublic", publicDefault(session));
    WriteUserPlistZRDictionaryArgument(session, user.get());
}

void UtilOutput_NameServerSetDefault(ZRSession session) {
    PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session);
    pde::SettingsFileLock lock(session);  // read, change and replace as one step
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    // Ticket and file are changed together or not at all, unless the final write fails.
    if (!ticket || !user) return;
    for (const char* key : {"NameServerName", "NameServerPublic", "NameServerUserName", "NameServerPassword",
                            "NameServerProjectCode", "NameServerProjectPassword", "NameServerSaveConfig"}) {
        cf::Value value = CopyPPDDefaultItem(session, key);
        // A key without a PPD default yields null, which removes it from both places instead of
        // keeping an older value.
        setOrRemove(ticket, key, value);
        setOrRemove(user.get(), key, value);
    }
    WriteUserPlistZRDictionaryArgument(session, user.get());
}

// Decodes each value listed in encodeKeys with the old key and encodes it with the new one, in
// place. Null for either key means no custom key. The dictionary is changed in memory only, so the
// caller has to write it.
void UtilOutput_AdminReplaceCustomAESTicketDict(PMPrintSettings dictionary, const cf::Value& oldKey,
                                                const cf::Value& newKey, ZRSession session) {
    PDECoreContext* context = PDECoreGetContextArgument(session);
    if (!dictionary || !context) return;
    // The conditional yields a copy of the list that lives for the whole loop; without a list the
    // loop runs zero times.
    for (const cf::Value& name : context->encodeKeys.asArray() ? *context->encodeKeys.asArray() : cf::Array()) {
        const std::string* key = name.asString();
        cf::Value stored;
        if (!key || !ZRDictionaryGetValueIfPresent(dictionary, *key, &stored)) continue;
        cf::Value plain = MyCFStringCreateCopyWithDecodeArgument(*key, stored, oldKey, session);
        // A value that cannot be decoded or encoded again stays as it was, so one unreadable entry
        // neither stops the others nor gets lost.
        if (plain.isNull()) continue;
        cf::Value again = MyCFStringCreateCopyWithEncodeArgument(*key, plain, newKey, session);
        if (!again.isNull()) ZRDictionarySetValue(dictionary, *key, again);
    }
}

// The result speaks for the user's file: 0 when it was written, -1 when it could not be read or
// written. The ticket has been converted by then in both cases.
int32_t UtilOutput_AdminReplaceCustomAESTicket(ZRSession session, const cf::Value& oldKey, const cf::Value& newKey) {
    if (PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session))
        UtilOutput_AdminReplaceCustomAESTicketDict(ticket, oldKey, newKey, session);
    pde::SettingsFileLock lock(session);  // read, change and replace as one step
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    if (!user) return -1;
    UtilOutput_AdminReplaceCustomAESTicketDict(user.get(), oldKey, newKey, session);
    return WriteUserPlistZRDictionaryArgument(session, user.get()) == 0 ? 0 : -1;
}

// getpwuid returns storage that a later call may overwrite, so the name is copied into a string; a
// user without an entry gives an empty one.
std::string UtilOutput_LoginName() {
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_name ? pw->pw_name : "";
}

// ---------------------------------------------------------------------------
// Icons

namespace {

struct OutputIcon {
    const char* name;
    const char* folder;
    uint32_t code;
};

// Builds codes whose last byte is given as a number. The array has four elements because "ICN"
// carries a terminator, which is not used: iconCode("ICN", 0x86) gives 0x49434E86. The casts to
// unsigned char keep a high byte from spreading its sign.
constexpr uint32_t iconCode(const char (&c)[4], unsigned char last) {
    return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 | last;
}

// The position in this table is the kind passed to DrawOutputIconArgument. PopupDlg1M uses 6 and 7
// for authentication and account on, 8 and 9 for off, so new icons belong at the end.
constexpr OutputIcon kOutputIcons[] = {
    {"Jobmanagement_print", "JobManage/", FourCharCode("ICNU")},
    {"Jobmanagement_Secure", "JobManage/", FourCharCode("ICNW")},
    {"Jobmanagement_HDD", "JobManage/", FourCharCode("ICNS")},
    {"Jobmanagement_p_HDD", "JobManage/", FourCharCode("ICNT")},
    {"Jobmanagement_Temporary", "JobManage/", FourCharCode("ICNX")},
    {"Jobmanagement_Proof", "JobManage/", FourCharCode("ICNV")},
    {"Authentication_on", "Authentication/", iconCode("ICN", 0x86)},
    {"Account_on", "AccountTrack/", iconCode("ICN", 0x8A)},
    {"Authentication_off", "Authentication/", iconCode("ICN", 0x85)},
    {"Account_off", "AccountTrack/", iconCode("ICN", 0x89)},
};

}  // namespace

void DrawOutputIconArgument(ZRSession, pde::Control* control, int32_t kind) {
    if (!control) return;
    // A kind outside the table, such as -1 or 10, clears the icon instead of leaving the previous
    // one.
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kOutputIcons))) {
        control->icon = nullptr;
        return;
    }
    const OutputIcon& icon = kOutputIcons[kind];
    control->icon = GetIconRefArgument(icon.name, "pv/", icon.folder, icon.code);
}
