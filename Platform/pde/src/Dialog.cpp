/*
 * Loads print plug-in modules, builds their views and drives them as a user would: showing panes,
 * setting controls, running sub-dialogs, loading presets, printing and closing. LoadBundle creates
 * a plug-in's objects and session, and setUpViews then fills its views from the job ticket and the
 * user's settings. A changed or pressed control goes through act, which runs the view's hook, a
 * constraint pass and the storing of the shown pane, while SaveView writes a view's values to a
 * container. The shown pane, the stack of open sub-dialogs, the queued alert ends and the closed
 * flag are shared through PrintDialog::Impl, and canAct reads them to decide which view may
 * receive an event. Once Close has run, further events are refused.
 */
#include "pde/Dialog.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "DialogRecord.h"
#include "common/CFUtilities.h"
#include "pde/Alerts.h"
#include "pde/ConstraintHelp.h"
#include "pde/Encoding.h"
#include "pde/JobTicket.h"
#include "pde/Localization.h"
#include "pde/SettingsFiles.h"
#include "pde/TableView.h"
#include "pde/Text.h"

namespace pde {

namespace {


// A module may be loaded only from a regular file that no one but its owner
// (root or the user running the dialog) can change.
bool moduleIsTrusted(const std::string& path, std::string* error) {
    struct stat st {};
    // stat follows symbolic links, so the type, mode and owner tested here are those of the file a
    // link leads to, not of the link.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = path + ": no module there";
        return false;
    }
    // Mode 0755 owned by root passes; 0775 is refused for its group write bit, and 0755 owned by a
    // third user is refused for its owner.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != 0 && st.st_uid != geteuid())) {
        *error = path + ": the module may be changed by others and is not loaded";
        return false;
    }
    return true;
}

// A control the framework loads and saves by its key: a value kind with a
// key, and, when the key is one of the plug-in's PPD keys, an option the PPD has.
bool isBound(const PluginRecord* plugin, const PDEControlData* d) {
    if (d->key.empty() || !ControlKindHasValue(d->kind)) return false;
    // Free text needs no option in the PPD. For other kinds, a key that is listed in ppdKeys but
    // has no PPD option leaves the control unbound, so it is neither loaded nor saved.
    if (d->kind == kControlKindEditText || d->ppd) return true;
    const auto& keys = plugin->info.ppdKeys;
    return std::find(keys.begin(), keys.end(), d->key) == keys.end();
}

// Reads both forms that commonSave writes: a boolean for the save and do-not-show flags in the
// user's settings, and the string "True" for other check boxes.
bool isOn(const cf::Value& v) {
    if (auto b = v.asBoolean()) return *b;
    return CFStringEqualTo(v, cf::Value::string("True"), 0);
}

// Gives null for a missing record or plug-in, and also before EnsureSession has made the plug-in's
// session.
ZRSession sessionOf(const ViewRecord* r) { return r && r->plugin ? r->plugin->session.get() : nullptr; }

void deliverAlertEnds(ViewRecord* r);
// The container's value of every bound control; the same forms in every container.
void commonLoad(ViewRecord* r, PMPrintSettings settings, bool preset) {
    if (!r->table || !settings) return;
    ZRSession session = sessionOf(r);
    cf::Value customKey;
    bool haveKey = false;
    for (auto& row : r->table->rows) {
        PDEControlData* d = row.get();
        if (!isBound(r->plugin, d)) continue;
        if (preset) {
            // Starts as true, so a view that leaves the flag alone accepts the preset's value for
            // this control.
            bool load = true;
            r->view->CMLoadValueIfPresetFromID(d->controlID, &load);
            if (!load) continue;
        }
        cf::Value v = settings->get(d->key);
        // A key the container lacks leaves the control as it is. This lets a second container
        // override just the keys it holds.
        if (v.isNull()) continue;
        if (d->kind == kControlKindCheckBox) {
            PDEControlDataSetIntValue(d, isOn(v) ? 1 : 0, 0);
        } else if (ControlKindIsChoice(d->kind)) {
            if (v.is(cf::Type::String)) PDEControlDataSetPPDValueString(d, v);
        } else if (v.is(cf::Type::String)) {
            // The key is fetched at the first text field that has a value, and at most once per
            // load. A separate flag is used because the fetched key may itself be null.
            if (!haveKey) {
                customKey = MyCopyCustomEncryptionKeyArgument(session);
                haveKey = true;
            }
            cf::Value plain = MyCFStringCreateCopyWithDecodeArgument(d->key, v, customKey, session);
            // Text that cannot be decoded leaves the field with its former value rather than
            // emptying it.
            if (!plain.isNull()) PDEControlDataSetStringValue(d, plain);
        }
    }
}

void commonSave(ViewRecord* r, PMPrintSettings settings, int32_t container) {
    if (!r->table || !settings) return;
    ZRSession session = sessionOf(r);
    for (auto& row : r->table->rows) {
        PDEControlData* d = row.get();
        if (!isBound(r->plugin, d)) continue;
        if (d->kind == kControlKindCheckBox) {
            bool on = PDEControlDataGetIntValue(d, 0) != 0;
            // In the user's settings these two flags are stored as booleans, the form SaveView
            // also enforces after the view's own save. The same boxes go into the job ticket as
            // "True" or "False" like the others.
            if (container == kContainerUserPList && (d->controlID == r->saveID || d->controlID == r->dontShowID)) {
                ZRDictionarySetValue(settings, d->key, cf::Value::boolean(on));
            } else {
                MyTicketSetKeyValueArgument(settings, container, d->key, cf::Value::string(on ? "True" : "False"), false,
                                            session);
            }
        } else if (d->setting.is(cf::Type::String)) {
            // The flag before the session is true for text fields alone, the kind whose stored
            // value commonLoad passes through the decoding call. A control without a string
            // setting writes nothing, so an older entry under its key stays.
            MyTicketSetKeyValueArgument(settings, container, d->key, d->setting, d->kind == kControlKindEditText,
                                        session);
        }
    }
}

// Reads the job ticket first and the user's settings second, so where both hold a key the user's
// value wins. In each step the bound controls are filled before CMLoadValues runs, which gives the
// view's own hook the last word.
void loadView(ViewRecord* r, PMPrintSettings ticket, bool preset) {
    PDEView* v = r->view;
    if (!v) return;
    if (v->CMIsLoadJobTicket(ticket, preset)) {
        commonLoad(r, ticket, preset);
        v->CMLoadValues(ticket, kContainerJobTicket, preset);
    }
    // A preset has already been copied into the ticket by LoadPreset; reading the user's settings
    // after it would overwrite what the preset just set.
    if (preset) return;
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(sessionOf(r));
    if (user && v->CMIsLoadPreference(user.get())) {
        commonLoad(r, user.get(), false);
        v->CMLoadValues(user.get(), kContainerUserPList, false);
    }
}

// What a Cancel has to put back for one table row: the control's visible text, state and value,
// and the setting that saving reads.
struct ControlState {
    std::string text;
    int32_t state;
    double value;
    cf::Value setting;
};
using ControlSnapshot = std::vector<ControlState>;

ControlSnapshot SnapshotControls(ViewRecord* r) {
    ControlSnapshot out;
    if (!r->table) return out;
    for (auto& row : r->table->rows) {
        const Control* c = row->control;
        // A row without a control still gets an entry, so that entry i of the snapshot belongs to
        // row i of the table.
        out.push_back({c ? c->text : std::string(), c ? c->state : 0, c ? c->value : 0, row->setting});
    }
    return out;
}

void RestoreControls(ViewRecord* r, const ControlSnapshot& snapshot) {
    // Entries are matched by position, not by control ID. If the table was replaced by one with
    // another number of rows while the dialog was open, nothing is restored.
    if (!r->table || r->table->rows.size() != snapshot.size()) return;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        PDEControlData* d = r->table->rows[i].get();
        if (d->control) {
            d->control->text = snapshot[i].text;
            d->control->state = snapshot[i].state;
            d->control->value = snapshot[i].value;
        }
        d->setting = snapshot[i].setting;
    }
}

// The administrator's settings rule every job: a file that cannot be used,
// or a custom key that cannot be opened, is said at once.
void warnOfUnusableAdminPList(PrintDialog::Impl& d) {
    PrintSession* print = d.print.get();
    if (!print || print->productName.isNull()) return;
    const cf::Value queue = cf::Value::string(print->queueName);
    cf::Value path = AdminPListPath(print->paths, print->productName, queue);
    struct stat st {};
    // lstat does not follow links, so a link whose target is missing counts as a settings file
    // that is there and goes on to the reading below, where a failure is reported.
    if (path.isNull() || lstat(path.asString()->c_str(), &st) != 0) return;  // none: no administrator settings
    cf::Value admin = ReadAdminPList(print->paths, print->productName, queue);
    if (admin.isNull()) {
        d.Warning("the administrator's settings are not used: " +
                  DescribeSettingsFileProblem(print->paths, print->productName, queue, true, false));
        return;
    }
    // The custom key is switched on but its information is absent from what was read, so the rest
    // of the file is in use while the key is not.
    if (isOn(admin.get("CustomAESEnable")) && admin.get("CustomAESKeyInfo").isNull())
        d.Warning("the administrator's custom key in " + *path.asString() +
                  " cannot be opened: its seal key " + print->paths.adminSealKeyPath +
                  " is missing, another one, or open to others");
}

// Words the reason for a failed read or a failed write of the user's settings; the writing flag
// tells the two apart, and the fixed false selects the user's file rather than the
// administrator's.
std::string DescribeUserPListProblem(ZRSession session, bool writing) {
    PrintSession* print = PrintOf(session);
    if (!print) return "there is no print session";
    return pde::DescribeSettingsFileProblem(print->paths, print->productName, cf::Value::string(print->queueName),
                                            false, writing);
}

// After OK, or for a pane at Print: container 1, then 2 when the view asks.
void saveToContainers(ViewRecord* r) {
    ZRSession session = sessionOf(r);
    // The job ticket is written first and does not depend on the user's settings, so a failure
    // further down costs the job nothing.
    SaveView(r, PDECoreGetPrintSettingZRDictionary(session), kContainerJobTicket);
    // Starts as 1, so a view that does not touch it still gets its save and do-not-show boxes
    // recorded, provided it named at least one of them. A view that sets it to 0 and declines the
    // preference save leaves the user's file alone.
    uint8_t flags = 1;
    bool preference = r->view->CMIsSavePreference(&flags);
    if (!preference && !(flags && (r->saveID || r->dontShowID))) return;
    // Another dialog may save the same file now: read, change and replace it as one step.
    SettingsFileLock lock(session);
    // Read under the lock, which is held until the function returns. Reading before taking it
    // could write back an old copy over what another dialog has stored in between.
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    if (!user) {
        r->plugin->dialog->Warning(ViewName(r) + ": nothing was saved in the user settings: " +
                                   DescribeUserPListProblem(session, false));
        return;
    }
    if (preference) {
        SaveView(r, user.get(), kContainerUserPList);
    } else {
        // Without saving, the save and do-not-show-again flags still record the boxes.
        for (int32_t id : {r->saveID, r->dontShowID}) {
            PDEControlDataRef d = PDEControlDataGetByID(r->table.get(), id);
            if (d && !d->key.empty()) ZRDictionarySetValue(user.get(), d->key, cf::Value::boolean(PDEControlDataGetIntValue(d, 0) != 0));
        }
    }
    // The changes so far are in the copy in memory; this call puts them into the file, and any
    // result but 0 counts as a failure.
    if (WriteUserPlistZRDictionaryArgument(session, user.get()) != 0)
        r->plugin->dialog->Warning(ViewName(r) + ": nothing was saved in the user settings: " +
                                   DescribeUserPListProblem(session, true));
}

bool dontShowFlagSet(ViewRecord* r) {
    // A missing control, an empty key or unreadable settings all give false, so in doubt the
    // dialog is shown. The flag comes from the settings read anew, not from the box's present
    // state.
    PDEControlDataRef d = PDEControlDataGetByID(r->table.get(), r->dontShowID);
    if (!d || d->key.empty()) return false;
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(sessionOf(r));
    return user && isOn(user->get(d->key));
}

void reloadDetailViews(PrintDialog::Impl& d);

// A dialog the user asked not to see again counts as shown and closed with
// OK: what it keeps in the user's settings is loaded anew (when it asks for
// them, or when the user kept them with its save box: at Print a dialog may
// keep them away from a dialog the user fills in, but one not shown has only
// them to give), and goes into the job as its OK would put it there.
void acceptWithoutShowing(ViewRecord* r) {
    ZRSession session = sessionOf(r);
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    PDEControlDataRef saveBox = r->saveID ? PDEControlDataGetByID(r->table.get(), r->saveID) : nullptr;
    // The save box counts by what is stored under its key, not by its present state. With
    // CMIsLoadPreference answering false and a stored save flag of true, the user's values are
    // still loaded.
    const bool kept = user && saveBox && !saveBox->key.empty() && isOn(user->get(saveBox->key));
    if (user && (r->view->CMIsLoadPreference(user.get()) || kept)) {
        commonLoad(r, user.get(), false);
        r->view->CMLoadValues(user.get(), kContainerUserPList, false);
    }
    // Just the job ticket is written. The user's settings were the source of these values and stay
    // as they are.
    SaveView(r, PDECoreGetPrintSettingZRDictionary(session), kContainerJobTicket);
    reloadDetailViews(*r->plugin->dialog);
}

// Sheet alerts end after the hook that raised them has returned.
void deliverAlertEnds(ViewRecord* r) {
    auto& pending = r->plugin->dialog->pendingAlertEnds;
    for (size_t i = 0; i < pending.size();) {
        if (pending[i].view != r) {
            ++i;
            continue;
        }
        // The entry is copied and removed before the hook runs, because CMAlertEnd may raise
        // another alert and so grow this same list. The index stays put after a removal: with
        // entries for r, another view and r, the first is delivered at 0, the second is passed
        // over, and the third is delivered at 1. Alerts for this view added by the hook are
        // reached in the same loop.
        PendingAlertEnd end = pending[i];
        pending.erase(pending.begin() + static_cast<long>(i));
        r->view->CMAlertEnd(end.ok, end.cancelString);
    }
}

// Gives the summary text for a control's present value, with the PPD's own wording preferred where
// the control has an option.
cf::Value valueText(ViewRecord* r, PDEControlData* d) {
    ZRSession session = sessionOf(r);
    if (d->kind == kControlKindCheckBox) {
        bool on = PDEControlDataGetIntValue(d, 0) != 0;
        if (d->ppd) {
            cf::Value alias = PDEControlDataGetPPDAliasKey(session, d, cf::Value::string(on ? "True" : "False"));
            if (!alias.isNull()) return alias;
        }
        return cf::Value::string(FrameworkText(session, on ? "Summary_On" : "Summary_Off"));
    }
    if (ControlKindIsChoice(d->kind)) {
        cf::Value alias = PDEControlDataGetPPDValueString(session, d, 1);
        // An empty string stands for a choice without a wording, so the summary line still has a
        // value to pair with its label.
        return alias.isNull() ? cf::Value::string("") : alias;
    }
    if (d->kind == kControlKindEditText) {
        cf::Value text = cf::Value::string(d->control ? d->control->text : std::string());
        // The summary is meant to be read, so the text of a secret key is masked before it leaves
        // here.
        return IsSettingsSecretKey(d->key) ? ZRChangePasswordMaskString(text) : text;
    }
    return cf::Value::string(d->control ? d->control->text : std::string());
}

// Ends the typing in the view's field: the field may refuse, else its text
// is pushed and the field's action runs.
bool endEditing(ViewRecord* r, std::string* error);
int act(ViewRecord* r, PDEControlData* d);

PDEControlData* usableControl(ViewRecord* r, int32_t controlID, std::string* error) {
    // A null record is allowed and ends in the same "no control" message, since ViewName accepts
    // null as well.
    PDEControlData* d = PDEControlDataGetByID(r ? r->table.get() : nullptr, controlID);
    if (!d || !d->control) {
        *error = "no control " + std::to_string(controlID) + " in " + ViewName(r);
        return nullptr;
    }
    if (d->control->hidden) {
        *error = "control " + std::to_string(controlID) + " of " + ViewName(r) + " is hidden";
        return nullptr;
    }
    if (!d->control->enabled) {
        *error = "control " + std::to_string(controlID) + " of " + ViewName(r) + " is greyed out";
        return nullptr;
    }
    return d;
}

// Decides whether a view is in front. With pane A shown and sub-dialogs S and then T open on it, T
// alone may be acted on; once T has ended it is S, and A again when the stack is empty.
bool canAct(PrintDialog::Impl& d, ViewRecord* r, std::string* error) {
    if (d.closed || !r || !r->view) {
        *error = "no view to act on";
        return false;
    }
    if (!d.modal.empty() && d.modal.back() != r) {
        *error = "the dialog " + ViewName(d.modal.back()) + " is open";
        return false;
    }
    if (d.modal.empty() && r != d.shownPane) {
        *error = ViewName(r) + " is not shown";
        return false;
    }
    return true;
}

// A control of the front view that a person can reach.
PDEControlData* reachableControl(PrintDialog::Impl& d, ViewRecord* r, int32_t controlID, std::string* error) {
    return canAct(d, r, error) ? usableControl(r, controlID, error) : nullptr;
}

bool endEditing(ViewRecord* r, std::string* error) {
    Control* field = r->editing;
    if (!field) return true;
    // A true answer from the hook means that the field keeps the focus. The caller then has to
    // give up its own action, since r->editing is still set.
    if (r->view->callTextShouldNotEndEditing(field)) {
        *error = "the field being edited in " + ViewName(r) + " keeps the focus";
        return false;
    }
    // Cleared before the field's action runs, so that an event raised from within the action finds
    // no field in editing and does not end the same one twice.
    r->editing = nullptr;
    for (auto& row : r->table->rows) {
        if (row->control != field) continue;
        // Until this call the typed text is in the control alone; act copies it into the setting
        // that saving reads.
        act(r, row.get());
        break;
    }
    return true;
}

// The shown pane's bound values into the job ticket, as hiding the pane
// would store them, after each of its events: a detail view reads the job,
// and is to show what the pane shows now, not what it showed when it was
// last left.
void saveShownPaneBoundValues(PrintDialog::Impl& d) {
    ViewRecord* pane = d.shownPane;
    if (d.closed || !pane || !pane->view || !pane->view->CMIsCommomSaveJobTicket()) return;
    // Calls commonSave directly instead of SaveView, so the view's CMPreSaveValues and
    // CMSaveValues do not run after each event, just when the pane is hidden or at Print.
    commonSave(pane, PDECoreGetPrintSettingZRDictionary(sessionOf(pane)), kContainerJobTicket);
}

// The common end of a control event: store the value, run the view's hook, deliver alert answers,
// update the constraints. The return value is 0, which SetControl and Press pass on as success.
int act(ViewRecord* r, PDEControlData* d) {
    // Done before the hook, so that CMActEvent and the save at the end both find the new value in
    // the setting.
    if (ControlKindHasValue(d->kind) || d->kind == kControlKindLittleArrows) PDEControlDataUpdateSetting(d);
    // UpdatePass hands this on as the name in the constraint help record.
    if (const std::string* chosen = d->setting.asString()) r->lastChosen = *chosen;
    // The view may set this to false to do without the constraint pass; the shown pane's values
    // are stored either way.
    bool doUpdate = true;
    r->view->CMActEvent(d->control, d->controlID, &doUpdate);
    deliverAlertEnds(r);
    // The hook may have closed the sub-dialog through CloseSubWindow. RunSubWindow then takes care
    // of saving or restoring it, so no update is run on it here.
    if (r->row.type == kPaneTypeSubWindow && r->closed) return 0;
    if (doUpdate) UpdatePass(r, true);
    if (r == r->plugin->dialog->shownPane) saveShownPaneBoundValues(*r->plugin->dialog);
    return 0;
}

std::vector<ViewRecord*> viewsOfType(const PrintDialog::Impl& d, int32_t type) {
    std::vector<ViewRecord*> out;
    for (const auto& p : d.plugins) {
        // A plug-in that declined in CMInitialize stays in the list with running false and
        // contributes no views. The pointers returned belong to the plug-in records and end with
        // them in Close.
        if (!p->info.running) continue;
        for (const auto& v : p->views) {
            if (v->row.type == type) out.push_back(v.get());
        }
    }
    return out;
}

// Which row of each kind is shown: the custom information's DialogType for
// the kind when it names a registered variant ("None": no view of the
// kind), else the first row of the kind that has a view.
std::vector<size_t> chooseRows(PluginRecord* p) {
    ZRSession session = p->session.get();
    cf::Value section = MyPListCreateCustomInfoDictionary(PDECoreGetPPDProductNameArgument(session), p->info.pluginName,
                                                          session);
    const auto& rows = p->info.paneTable;
    std::vector<size_t> chosen;
    std::vector<std::string> kindsDone;
    bool detailDone = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        // paneOutlets runs parallel to paneTable; a row whose outlet was not filled has no view to
        // show.
        if (!p->paneOutlets[i]) continue;
        if (rows[i].type == kPaneTypeDetailView) {
            // Detail views have no variants to choose from: the first with an outlet is taken and
            // later ones are passed over.
            if (!detailDone) chosen.push_back(i);
            detailDone = true;
            continue;
        }
        const std::string& kind = rows[i].kind;
        if (std::find(kindsDone.begin(), kindsDone.end(), kind) != kindsDone.end()) continue;
        // Marked as done before the test for "None", so that a later row of the same kind cannot
        // bring back a kind that was switched off.
        kindsDone.push_back(kind);
        std::string wanted =
            CFDictionaryGetValueWithType(CFDictionaryGetValueWithType(section, kind.c_str(), kZRTypeDictionary),
                                         "DialogType", kZRTypeString)
                .text();
        if (wanted == "None") continue;
        // The first row of the kind is the fallback. With row 0 of variant A and row 1 of variant
        // B of the same kind, a DialogType of "B" gives 1 and an unknown name gives 0; row 1 is
        // then skipped because its kind is done.
        size_t pick = i;
        for (size_t k = i; k < rows.size(); ++k) {
            if (rows[k].kind == kind && rows[k].type == rows[i].type && p->paneOutlets[k] && rows[k].variant == wanted) {
                pick = k;
                break;
            }
        }
        chosen.push_back(pick);
    }
    // A chosen variant may lie behind the rows of a later kind: picks of 2 and then 1 become 1, 2.
    // Sorting keeps the views in the order of the pane table.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// The window test comes first because the record of a detail view has no PDEView to ask.
bool isAdminDialog(ViewRecord* r) { return r->window && r->view->CMSubWindowIsAdminDlg(); }

// The administrator's settings (AdminPList) hold for every job of every
// session, not only the one that set them: each administrator dialog, loaded
// from them, puts its values into the job as its OK would.
void copyAdminSettingsIntoJob(PluginRecord* p) {
    ZRSession session = p->session.get();
    if (!CreateAdminPListDictionaryArgument(session)) return;  // none (or unusable): nothing to copy
    PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session);
    for (auto& r : p->views) {
        // What goes into the job is what the dialog's controls and hooks hold, not the file's
        // entries as such. The dialogs must therefore have been loaded before this is called.
        if (isAdminDialog(r.get())) SaveView(r.get(), ticket, kContainerJobTicket);
    }
}

// Makes a record for each chosen row and brings its view up in stages, each finished for all views
// before the next begins, so that no view depends on its place in the pane table.
void setUpViews(PluginRecord* p) {
    for (size_t i : chooseRows(p)) {
        auto r = std::make_unique<ViewRecord>();
        r->plugin = p;
        r->row = p->info.paneTable[i];
        View* outlet = p->paneOutlets[i];
        if (r->row.type == kPaneTypeDetailView) {
            // A record has either a detail or a view, and the other stays null; later code tells
            // the two sorts apart by that. For a pane, window stays null too.
            r->detail = dynamic_cast<ZRDetailView*>(outlet);
            r->detail->mmRecord = r.get();
        } else {
            r->view = dynamic_cast<PDEView*>(outlet);
            r->window = dynamic_cast<ZRSubWindow*>(outlet);
            r->view->mmRecord = r.get();
        }
        // The outlet already points to the record. Moving the unique_ptr leaves the record at its
        // address, so that pointer stays good.
        p->views.push_back(std::move(r));
    }
    // The sub-dialog of each kind, as every view is told.
    std::vector<std::pair<std::string, ZRSubWindow*>> windows;
    for (auto& r : p->views) {
        if (r->window) windows.emplace_back(r->row.kind, r->window);
    }
    for (auto& r : p->views) {
        if (r->view) {
            // The control table has to exist before any loading, because commonLoad returns at
            // once without one. The box IDs asked for below are likewise needed before the first
            // save.
            r->view->CMMakeCTLtable();
            r->view->CMInitialize(p->context);
            r->view->CMSetSaveControlID(&r->saveID, &r->dontShowID);
            r->view->CMSetHintInfo(&r->hintText, &r->hintIcon);
            for (auto& [kind, window] : windows) r->view->CMSetSubWindow(kind, window);
        } else {
            r->detail->CMInitialize(p->context);
            for (auto& [kind, window] : windows) r->detail->CMSetSubWindow(kind, window);
        }
    }
    PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(p->session.get());
    // The administrator's dialogs first: their values are in the job before any other view reads it.
    for (auto& r : p->views) {
        if (isAdminDialog(r.get())) loadView(r.get(), ticket, false);
    }
    // Runs between the two loading steps: after the administrator's dialogs hold their values, and
    // before the other views read the job ticket.
    copyAdminSettingsIntoJob(p);
    for (auto& r : p->views) {
        if (r->view && !isAdminDialog(r.get())) loadView(r.get(), ticket, false);
    }
    for (auto& r : p->views) {
        // Sub-dialogs get no pass here; RunSubWindow runs one each time it opens them.
        if (r->row.type == kPaneTypePane) UpdatePass(r.get(), true);
    }
    for (auto& r : p->views) {
        // Detail views come last because they show the job, which is complete once the other views
        // are loaded.
        if (r->detail) r->detail->CMReloadView();
    }
    p->core.viewsReady = 1;
}

void reloadDetailViews(PrintDialog::Impl& d) {
    for (ViewRecord* r : viewsOfType(d, kPaneTypeDetailView)) r->detail->CMReloadView();
}

// The row of a list that a script names: its 0-based number, else its text
// (the first cell, or every cell joined by tabs); -1 for none.
int32_t rowNamed(const TableView& list, const std::string& value) {
    const auto& rows = list.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The number is tried against all rows before any text. In a list of three rows "2" names
        // the third, even if the first row's text is "2"; "02" matches no number and is looked up
        // as text.
        if (std::to_string(i) == value) return static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string line;
        for (size_t k = 0; k < rows[i].cells.size(); ++k) line += (k ? "\t" : "") + rows[i].cells[k].text;
        if (line == value || (!rows[i].cells.empty() && rows[i].cells[0].text == value)) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

ModuleRecord::~ModuleRecord() {
    // The module's entry function filled the registrar, so it goes while the module is still open.
    registrar.reset();
    if (handle) dlclose(handle);  // the module is loaded with RTLD_NODELETE: its code stays
}

ZRSession PrintDialog::Impl::SessionOf(const PluginRecord* plugin) const {
    return plugin ? plugin->session.get() : nullptr;
}

// A run without a view counts as closed, so a driver that loops until then comes to an end.
bool ModalRun::Closed() const { return !view_ || view_->closed; }

// Makes the session at the first call and returns the same one afterwards.
ZRSession EnsureSession(PluginRecord* p) {
    if (!p) return nullptr;
    if (!p->session) {
        // The session is created under the plug-in's name, so the name has to be fetched first if
        // it is not known yet.
        if (p->info.pluginName.empty() && p->plugin()) p->info.pluginName = p->plugin()->CMPluginName().text();
        p->session = CreatePluginSession(p->dialog->print, p->info.pluginName, p->info.bundle.resourcesDir);
    }
    return p->session.get();
}

// Names a view for messages, for example "P:K V" for plug-in P, kind K and variant V, or "P:detail
// view". A null record is accepted, so error paths need no test of their own.
std::string ViewName(const ViewRecord* r) {
    if (!r || !r->plugin) return "(no view)";
    std::string name = r->plugin->info.pluginName + ":";
    if (r->row.type == kPaneTypeDetailView) return name + "detail view";
    name += r->row.kind;
    if (!r->row.variant.empty()) name += " " + r->row.variant;
    return name;
}

ViewRecord* RecordOfView(PluginRecord* plugin, const View* view) {
    if (!plugin) return nullptr;
    for (auto& r : plugin->views) {
        // Both pointers are converted to the View base before comparing, since a derived object's
        // address need not be that of its base part.
        if (static_cast<const View*>(r->view) == view || static_cast<const View*>(r->detail) == view) return r.get();
    }
    return nullptr;
}

PDEControlTableRef RegisterControls(ViewRecord* r, const ControlTableEntry* table, int32_t enterID, int32_t escapeID) {
    if (!r) return nullptr;
    r->rulePass = ConstraintPassState();
    r->ppdPass = ConstraintPassState();
    r->editing = nullptr;
    // The record keeps the table and the caller gets a plain pointer, which is not to be used
    // after the next registration.
    r->table = CreateControlTable(sessionOf(r), table, r->plugin->info.ppdKeys);
    r->enterID = enterID;
    r->escapeID = escapeID;
    return r->table.get();
}

// The settings files' rules over a view (unless it keeps them away), from
// the session's constraint help table, built at the first pass that needs it.
static void ApplySettingsFileRules(ZRSession session, ViewRecord* r, const _KEYTABLE_UICST_PPD* keys, int32_t count,
                            bool apply) {
    // The undo comes before the test of apply, so a view that stops wanting these rules also loses
    // the effects of the last pass.
    ConstraintPassUndo(&r->plistPass);
    if (!apply) return;
    if (!PDECoreGetCSTHelpTablePtrArgument(session, true)) PDECoreCreateCSTHelpTableArgument(session, true);
    const ConstraintHelpTable* table = PDECoreGetCSTHelpTablePtrArgument(session, true);
    if (!table || table->plistRuleCount == 0) return;
    // The settings files' rules are the first plistRuleCount entries of the table. They are copied
    // so that an end row can follow them, because the rule pass is given no count: 3 such rules in
    // a table of 10 make a list of 4.
    std::vector<ConstraintRule> rules(table->rules, table->rules + table->plistRuleCount);
    ConstraintRule end{};
    end.kind = kCstKindEnd;
    rules.push_back(end);
    PDEConstraintApplyViewRules(session, r->table.get(), keys, count, rules.data(), &r->plistPass);
}

// Brings a view's controls in line with all constraints. The order is fixed: the view's own rules,
// the PPD's, the settings files', then the view's hook, which can still change the outcome before
// the screen hooks run.
void UpdatePass(ViewRecord* r, bool update) {
    if (!r || !r->view) return;
    PDEView* v = r->view;
    ZRSession session = sessionOf(r);
    v->CMPreUIUpdate();
    if (r->table) {
        int32_t count = 0;
        const _KEYTABLE_UICST_PPD* keys = v->CMPPDKeyTable(&count);
        // The PPD effects of the last pass are taken back before the view's rules run, so that
        // these do not judge controls by restrictions that may no longer hold.
        ConstraintPassUndo(&r->ppdPass);
        PDEConstraintApplyViewRules(session, r->table.get(), keys, count, v->CMCstTableSOLID(), &r->rulePass);
        if (v->CMIsPPDConstraint()) ApplyPPDConstraints(session, r->table.get(), &r->ppdPass);
        ConstraintHelpRecord help;
        help.name = r->lastChosen;
        ApplySettingsFileRules(session, r, keys, count, v->CMIsPlistConstraint());
        v->CMPostUpdateUIConstraintsPLISTArgument(r->table.get(), keys, count, session, &help, true);
        // Hints are gathered only for a view that gave a text control through CMSetHintInfo. They
        // come from the view's rules, the settings files' rules and the view's hook, in that
        // order, one per line: "a" and "b" give "a\nb".
        if (r->hintText) {
            std::string hints;
            std::vector<std::string> all = r->rulePass.hints;
            all.insert(all.end(), r->plistPass.hints.begin(), r->plistPass.hints.end());
            all.insert(all.end(), help.hints.begin(), help.hints.end());
            for (const std::string& h : all) hints += (hints.empty() ? "" : "\n") + h;
            r->hintText->text = hints;
            // Text and icon disappear when no rule has anything to say, so an old hint does not
            // outlast its cause.
            r->hintText->hidden = hints.empty();
            if (r->hintIcon) r->hintIcon->hidden = hints.empty();
        }
    }
    v->CMUIUpdate(update);
    v->CMPostUIUpdate();
    // The hooks above may have raised sheet alerts; their answers are delivered now that the hooks
    // have returned.
    deliverAlertEnds(r);
}

// Returns -1 when there is nothing to save from or to, 0 when the view declines, and otherwise the
// result of the view's own save.
int32_t SaveView(ViewRecord* r, PMPrintSettings settings, int32_t container) {
    if (!r || !r->view || !settings) return -1;
    if (!r->view->CMPreSaveValues(container)) return 0;
    // A view can opt out of the common save for the job ticket alone; for any other container its
    // bound controls are written regardless. The view's CMSaveValues follows, so it can replace
    // what was written here.
    if (container != kContainerJobTicket || r->view->CMIsCommomSaveJobTicket()) commonSave(r, settings, container);
    int32_t result = r->view->CMSaveValues(settings, container);
    // The save and do-not-show flags stay booleans, whatever the view wrote under their keys.
    if (container == kContainerUserPList) {
        for (int32_t id : {r->saveID, r->dontShowID}) {
            PDEControlDataRef d = id ? PDEControlDataGetByID(r->table.get(), id) : nullptr;
            // Just a key that is already there is rewritten, so this step changes the form of an
            // entry but adds none.
            if (d && !d->key.empty() && settings->contains(d->key))
                ZRDictionarySetValue(settings, d->key, cf::Value::boolean(PDEControlDataGetIntValue(d, 0) != 0));
        }
    }
    return result;
}

void SummaryOf(ViewRecord* r, cf::MutableArray* labels, cf::MutableArray* values, bool indent) {
    if (!r || !r->view || !labels || !values) return;
    const _SummaryKeyTable* rows = r->view->CMSummaryTable();
    if (!rows) return;
    // A table that begins with its end row lists no controls. If that row is custom and has no
    // label, the view writes the whole summary itself.
    if (rows[0].controlID == 0) {
        if (!rows[0].labelKey && rows[0].custom) r->view->CMSummary(rows[0], labels, values, indent);
        return;
    }
    ZRSession session = sessionOf(r);
    int32_t i = 0;
    // The bound ends the walk for a table without an end row; the test after the loop repeats it
    // so that no row beyond it is read.
    for (; i < 4096 && rows[i].controlID != 0; ++i) {
        PDEControlData* d = PDEControlDataGetByID(r->table.get(), rows[i].controlID);
        // A custom row without a control of its own is the view's alone to write.
        if (!d && rows[i].custom) r->view->CMSummary(rows[i], labels, values, indent);
        // A hidden control gives no line, and its custom hook is not called either. A row whose ID
        // is not in the table gives no standard line.
        if (!d || (d->control && d->control->hidden)) continue;
        labels->append(ZRCopyLocalizedStringFromTableInBundle(session, cf::Value::string(rows[i].labelKey ? rows[i].labelKey : ""),
                                                              "Localizable", nullptr));
        // Label and value are appended as a pair, because Summary joins the two lists by index.
        values->append(valueText(r, d));
        // For a custom row with a control, the view's lines come after the standard one.
        if (rows[i].custom) r->view->CMSummary(rows[i], labels, values, indent);
    }
    // An end row {0, null, 1} after the rows: the view adds lines of its own at the end.
    if (i < 4096 && rows[i].controlID == 0 && !rows[i].labelKey && rows[i].custom)
        r->view->CMSummary(rows[i], labels, values, indent);
}

// Opens a sub-dialog, lets the driver work it and settles the outcome. Returns 1 after OK, 0 when
// the user's do-not-show flag let it count as accepted unseen, and 2 for a Cancel or when it could
// not be opened.
int32_t RunSubWindow(ViewRecord* r, View*, bool useDontShow) {
    if (!r || !r->window) return 2;
    PrintDialog::Impl& d = *r->plugin->dialog;
    if (d.closed) return 2;
    if (r->running) {
        d.Error(ViewName(r) + " is already open");
        return 2;
    }
    // Tested before any state is touched: an unseen dialog runs no show hooks, takes no place on
    // the modal stack and leaves running false.
    if (useDontShow && dontShowFlagSet(r)) {
        acceptWithoutShowing(r);
        return 0;
    }
    r->running = true;
    r->closed = false;
    r->closedOK = false;
    r->editing = nullptr;
    cf::Value title = r->view->CMWindowTitle();
    if (title.is(cf::Type::String)) r->view->title = *title.asString();
    // Taken before the show hooks run, so a Cancel also takes back what those hooks changed in the
    // controls.
    ControlSnapshot before = SnapshotControls(r);
    r->view->CMPreWillShow();
    r->view->CMWillShow();
    deliverAlertEnds(r);
    UpdatePass(r, true);
    // From here on canAct turns down events for the pane or dialog underneath.
    d.modal.push_back(r);
    // A show hook may already have closed the dialog, since running was set before it; the driver
    // is then not called. With no driver the dialog stays unclosed and ends as a Cancel below.
    if (!r->closed && d.driver) {
        ModalRun run(*d.self, r);
        d.driver->runModal(run);
    }
    d.modal.pop_back();
    r->running = false;
    r->editing = nullptr;
    if (!r->closed) {
        d.Error("the dialog " + ViewName(r) + " was left open (no OK or Cancel): it ends as Cancel");
        r->closedOK = false;
    }
    if (!r->closedOK) {
        // A Cancel leaves the dialog as it was when it opened, for the next time.
        RestoreControls(r, before);
        return 2;
    }
    // Saving waits until the dialog is off the stack and is done for OK alone. The detail views
    // reload after it, so they read the new job values.
    saveToContainers(r);
    reloadDetailViews(d);
    return 1;
}

void CloseSubWindow(ViewRecord* r, bool ok) {
    if (!r) return;
    if (!r->running) {
        r->plugin->dialog->Error("SpCloseWindow: on " + ViewName(r) + ", which is not open");
        return;
    }
    // Just records the outcome. The caller may be deep inside a hook of this view, so RunSubWindow
    // does the saving or restoring after the driver returns.
    r->closed = true;
    r->closedOK = ok;
}

void ShowSheetAlert(ViewRecord* r, const cf::Value& message, const cf::Value& informative, const cf::Value& cancelString) {
    ZRSession session = sessionOf(r);
    cf::Value ok = cf::Value::string(FrameworkText(session, "Alert_OK"));
    // Without a cancel string the alert has a single button.
    bool withCancel = cancelString.is(cf::Type::String);
    // The answer is known when this call returns, but the view hears of it later: it is queued
    // here, and deliverAlertEnds passes it to CMAlertEnd. Answer 1 counts as OK and any other as
    // not.
    int answer = MyShowAlertForActEvtArgument(0, message, informative, withCancel ? 2 : 1, 1, ok,
                                              withCancel ? cancelString : cf::Value(), cf::Value(), 0, session);
    r->plugin->dialog->pendingAlertEnds.push_back(PendingAlertEnd{r, answer == 1, cancelString});
}

// ---------------------------------------------------------------------------
// The dialog

PrintDialog::PrintDialog(const PrintSessionSetup& setup) : impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->print = CreatePrintSession(setup);
    impl_->driver = setup.driver;
    // Needs the print session made above, whose paths and queue name it reads.
    warnOfUnusableAdminPList(*impl_);
}

PrintDialog::~PrintDialog() { Close(); }

// Returns 1 when the plug-in runs, 0 when it loaded but declined the queue, and -1 with a message
// in error when it could not be loaded.
int PrintDialog::LoadBundle(const std::string& bundlePath, std::string* error) {
    // A caller may pass null for error; a local string then takes the message, and the code below
    // need not test for it. The other methods with an error argument do the same.
    std::string ignored;
    if (!error) error = &ignored;
    Impl& d = *impl_;
    if (d.closed) {
        *error = "the print dialog is closed";
        return -1;
    }
    // The record stays local until loading has succeeded, so each early return also releases the
    // objects, nib and module gathered so far.
    auto p = std::make_unique<PluginRecord>();
    p->dialog = &d;
    if (ReadBundleInfo(bundlePath, &p->info.bundle, error) != 0) return -1;
    const BundleInfo& b = p->info.bundle;
    // The check has to come before dlopen, because opening a module already runs its initialisers.
    if (!moduleIsTrusted(b.modulePath, error)) return -1;

    // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of at some later
    // call. RTLD_LOCAL keeps the module's symbols from being used to resolve those of modules
    // opened after it.
    p->module.handle = dlopen(b.modulePath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!p->module.handle) {
        const char* why = dlerror();
        *error = b.path + ": the module cannot be loaded: " + (why ? why : "unknown reason");
        return -1;
    }
    using Entry = int (*)(ClassRegistrar*);
    auto entry = reinterpret_cast<Entry>(dlsym(p->module.handle, "ZRPDERegisterClasses"));
    if (!entry) {
        *error = b.path + ": the module has no ZRPDERegisterClasses";
        return -1;
    }
    p->module.registrar = std::make_unique<BundleRegistrar>(b.identifier.empty() ? b.path : b.identifier);
    // Registration fails by the entry's result or by an error the registrar noted, even when the
    // entry itself returned 0.
    if (entry(p->module.registrar.get()) != 0 || !p->module.registrar->Error().empty()) {
        *error = b.path + ": " +
                 (p->module.registrar->Error().empty() ? "its classes could not be registered" : p->module.registrar->Error());
        return -1;
    }

    // Step 1: the principal class names the plug-in object and the common view.
    p->mainObject = CreateObjectOfClass(b.principalClass);
    p->info.mainPlugin = dynamic_cast<ZRMainPlugIn*>(p->mainObject.get());
    if (!p->info.mainPlugin) {
        *error = b.path + ": the principal class " + b.principalClass + " does not resolve";
        return -1;
    }
    std::string pluginClass = p->info.mainPlugin->CMPluginName().text();
    std::string viewClass = p->info.mainPlugin->CMCommViewName().text();
    p->pluginObject = CreateObjectOfClass(pluginClass);
    p->info.plugin = dynamic_cast<ZRPlugin*>(p->pluginObject.get());
    if (!p->info.plugin) {
        *error = b.path + ": the plug-in class \"" + pluginClass + "\" does not resolve";
        return -1;
    }
    p->commonObject = CreateObjectOfClass(viewClass);
    if (!dynamic_cast<CorePDE*>(p->commonObject.get())) {
        *error = b.path + ": the common view class \"" + viewClass + "\" does not resolve";
        return -1;
    }
    ZRPlugin* plugin = p->info.plugin;
    p->nib = std::make_unique<Nib>();
    p->nib->releasedLog = &d.released;
    ObjectFactoryAccess::SetHome(plugin, p->nib.get());
    plugin->mmCoreContext = &p->core;
    plugin->mmPluginBundle = &p->info.bundle;
    // These links are set before the nib name is asked for and the nib loaded, so the plug-in's
    // hooks can already reach their record and bundle.
    plugin->mmRecord = p.get();

    // Step 2: the plug-in names its nib, which is loaded with its outlets.
    p->info.nibName = plugin->CMNibName().text();
    if (!p->info.nibName.empty()) {
        // The name is joined into a path under the resources folder just below, so one that does
        // not pass as a plain file name is refused.
        if (!IsSafeFileName(p->info.nibName)) {
            *error = b.path + ": the nib name \"" + p->info.nibName + "\" is not a file name";
            return -1;
        }
        std::string why;
        if (p->nib->Load(b.resourcesDir + "/" + p->info.nibName + ".nib", plugin, &why) != 0) {
            *error = b.path + ": " + why;
            return -1;
        }
    }
    p->info.panelKind = plugin->CMPanelKind().text();
    if (auto keys = plugin->CMSupportedPPDOptionKeys()) {
        for (const cf::Value& k : keys->items()) {
            if (k.is(cf::Type::String)) p->info.ppdKeys.push_back(*k.asString());
        }
    }
    // p is empty from here on and rec is used instead. Past this point the method no longer
    // returns -1.
    d.plugins.push_back(std::move(p));
    PluginRecord* rec = d.plugins.back().get();
    // The session (named by CMPluginName) is made here, so that a plug-in
    // that declines the queue in CMInitialize hears nothing after it.
    EnsureSession(rec);
    plugin->CMDefinePaneKind();
    rec->context = plugin->CMInitialize();
    // The record stays in the list with running false, so Plugins still reports it while the view
    // lists, Print and Close pass it over.
    if (!rec->context) return 0;
    // Set before the views are built, because viewsOfType leaves out plug-ins that are not
    // running.
    rec->info.running = true;
    setUpViews(rec);
    return 1;
}

std::vector<PluginInfo> PrintDialog::Plugins() const {
    std::vector<PluginInfo> out;
    for (const auto& p : impl_->plugins) out.push_back(p->info);
    return out;
}

std::vector<ViewRecord*> PrintDialog::Panes() const { return viewsOfType(*impl_, kPaneTypePane); }
std::vector<ViewRecord*> PrintDialog::SubWindows() const { return viewsOfType(*impl_, kPaneTypeSubWindow); }
std::vector<ViewRecord*> PrintDialog::DetailViews() const { return viewsOfType(*impl_, kPaneTypeDetailView); }

ViewInfo PrintDialog::Info(const ViewRecord* r) const {
    ViewInfo info;
    if (!r) return info;
    info.pluginName = r->plugin->info.pluginName;
    info.kind = r->row.kind;
    info.variant = r->row.variant;
    info.outlet = r->row.outlet;
    info.type = r->row.type;
    info.view = r->view;
    info.detail = r->detail;
    info.table = r->table.get();
    info.enterID = r->enterID;
    info.escapeID = r->escapeID;
    return info;
}

// A localised panel name goes first; a view without a key gives its title, which RunSubWindow
// fills for a sub-dialog when it opens.
std::string PrintDialog::Title(ViewRecord* r) const {
    if (!r || !r->view) return {};
    cf::Value key = r->view->CMPanelName_UnLocalizedKey();
    if (key.is(cf::Type::String))
        return ZRCopyLocalizedStringFromTableInBundle(sessionOf(r), key, "Localizable", nullptr).text();
    return r->view->title;
}

ZRSession PrintDialog::SessionOf(const ViewRecord* r) const { return sessionOf(r); }

ViewRecord* PrintDialog::ShownPane() const { return impl_->shownPane; }

ViewRecord* PrintDialog::FrontView() const {
    // Gives null while no pane has been shown and no sub-dialog is open.
    return impl_->modal.empty() ? impl_->shownPane : impl_->modal.back();
}

int PrintDialog::ShowPane(ViewRecord* pane, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    Impl& d = *impl_;
    if (d.closed || !pane || pane->row.type != kPaneTypePane || !pane->plugin->info.running) {
        *error = "no such pane";
        return -1;
    }
    if (!d.modal.empty()) {
        *error = "the dialog " + ViewName(d.modal.back()) + " is open";
        return -1;
    }
    // Showing the pane that is already shown succeeds without running its hide or show hooks.
    if (d.shownPane == pane) return 0;
    if (ViewRecord* old = d.shownPane) {
        // Both refusals, by the field in editing and by the pane itself, come before anything is
        // saved or switched, so the old pane simply stays in front.
        if (!endEditing(old, error)) return -1;
        if (!old->view->CMShouldHide()) {
            *error = "the pane " + ViewName(old) + " does not let itself be hidden";
            return -1;
        }
        // The old pane's values reach the job before the new pane's show hooks run, and the detail
        // views are reloaded from them.
        SaveView(old, PDECoreGetPrintSettingZRDictionary(sessionOf(old)), kContainerJobTicket);
        reloadDetailViews(d);
    }
    d.shownPane = pane;
    pane->view->CMPreWillShow();
    pane->view->CMWillShow();
    deliverAlertEnds(pane);
    UpdatePass(pane, true);
    return 0;
}

int PrintDialog::SetControl(ViewRecord* r, int32_t controlID, const std::string& value, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    PDEControlData* d = reachableControl(*impl_, r, controlID, error);
    if (!d) return -1;
    if (d->kind == kControlKindEditText || d->kind == kControlKindStaticText) {
        if (d->kind == kControlKindStaticText) {
            *error = "control " + std::to_string(controlID) + " is a label";
            return -1;
        }
        // Typing and ending the edit are one step here. The field's action runs through
        // endEditing, so the call of act at the end is not for text fields.
        if (TypeText(r, controlID, value, error) != 0) return -1;
        return endEditing(r, error) ? 0 : -1;
    }
    // Using another control takes the focus from a field in editing. If the field refuses, the
    // control keeps its old value.
    if (!endEditing(r, error)) return -1;
    Control* c = d->control;
    if (d->kind == kControlKindCheckBox) {
        static const char* const kOn[] = {"on", "true", "yes", "1", "checked"};
        static const char* const kOff[] = {"off", "false", "no", "0", "unchecked"};
        auto is = [&](const char* const* words) {
            for (int i = 0; i < 5; ++i) {
                if (strcasecmp(value.c_str(), words[i]) == 0) return true;
            }
            return false;
        };
        if (!is(kOn) && !is(kOff)) {
            *error = "a check box is set on or off, not \"" + value + "\"";
            return -1;
        }
        c->state = is(kOn) ? 1 : 0;
    } else if (ControlKindIsChoice(d->kind)) {
        int32_t found = -1;
        for (size_t i = 0; i < c->items.size() && found < 0; ++i) {
            // Keywords are tried on all items before any title. With one item of keyword "A" and
            // title "B", and another of keyword "B", the value "B" picks the second.
            if (c->items[i].keyword == value) found = static_cast<int32_t>(i);
        }
        for (size_t i = 0; i < c->items.size() && found < 0; ++i) {
            if (c->items[i].title == value) found = static_cast<int32_t>(i);
        }
        if (found < 0) {
            *error = "control " + std::to_string(controlID) + " has no choice \"" + value + "\"";
            return -1;
        }
        if (!c->items[static_cast<size_t>(found)].enabled) {
            *error = "the choice \"" + value + "\" of control " + std::to_string(controlID) + " is greyed out";
            return -1;
        }
        // A choice control's state is the index of the chosen item; act turns it into the setting.
        c->state = found;
    } else if (d->kind == kControlKindLittleArrows) {
        if (value != "up" && value != "down") {
            *error = "a stepper goes up or down";
            return -1;
        }
        PDEControlDataLittleArrowStep(d, value == "up");
        // act refreshes the setting of the arrows themselves, so the field they step has to be
        // refreshed here or its new value would not be saved.
        if (PDEControlData* field = d->littleArrowField) PDEControlDataUpdateSetting(field);
    } else if (auto* list = dynamic_cast<TableView*>(c)) {
        // A click on a row, named by its 0-based number or by its text.
        const int32_t row = rowNamed(*list, value);
        // selectRow may turn down a row that exists, which is reported here as an error; SelectRow
        // below treats the same refusal as a click without effect.
        if (row < 0 || !list->selectRow(row)) {
            *error = "the list " + std::to_string(controlID) + " has no row \"" + value + "\" to select";
            return -1;
        }
    } else {
        *error = "control " + std::to_string(controlID) + " takes no value: press it";
        return -1;
    }
    return act(r, d);
}

int PrintDialog::TypeText(ViewRecord* r, int32_t controlID, const std::string& text, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    PDEControlData* d = reachableControl(*impl_, r, controlID, error);
    if (!d) return -1;
    if (d->kind != kControlKindEditText) {
        *error = "control " + std::to_string(controlID) + " is not a text field";
        return -1;
    }
    // Typing into a field that is already being edited goes on without a new focus event. Any
    // other field has to end its editing first and may refuse.
    if (r->editing != d->control) {
        if (!endEditing(r, error)) return -1;
        r->view->callBecomeFirstResponder(d->control);
        r->editing = d->control;
    }
    // Set before the change hook, which can thus read the new text. The setting follows when the
    // editing ends.
    d->control->text = text;
    r->view->callTextDidChange(d->control);
    return 0;
}

int PrintDialog::Press(ViewRecord* r, int32_t controlID, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    PDEControlData* d = reachableControl(*impl_, r, controlID, error);
    if (!d) return -1;
    // Controls with a value change through SetControl; pressing is for those without one, such as
    // buttons.
    if (ControlKindHasValue(d->kind)) {
        *error = "control " + std::to_string(controlID) + " takes a value: set it";
        return -1;
    }
    if (!endEditing(r, error)) return -1;
    return act(r, d);
}

int PrintDialog::SelectRow(ViewRecord* r, int32_t controlID, int32_t row, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    PDEControlData* d = reachableControl(*impl_, r, controlID, error);
    if (!d) return -1;
    auto* table = dynamic_cast<TableView*>(d->control);
    if (!table) {
        *error = "control " + std::to_string(controlID) + " is not a list";
        return -1;
    }
    if (row < 0 || row >= static_cast<int32_t>(table->Rows().size())) {
        *error = "list " + std::to_string(controlID) + " has no row " + std::to_string(row);
        return -1;
    }
    // A bad row number has been turned down by now, so a mistaken call does not end the user's
    // editing.
    if (!endEditing(r, error)) return -1;
    // A row the list refuses stays unselected, as a click on it would.
    bool selected = table->selectRow(row);
    // Unlike a row chosen through SetControl, this path runs no CMActEvent; the list's own
    // selection handling is what may have raised an alert.
    deliverAlertEnds(r);
    if (selected) UpdatePass(r, true);
    return 0;
}

int PrintDialog::PressKey(ViewRecord* r, bool enter, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    // An ID of 0 means that the view has no such button; a null record is treated the same way.
    int32_t id = r ? (enter ? r->enterID : r->escapeID) : 0;
    if (id == 0) {
        *error = ViewName(r) + (enter ? " has no Enter button" : " has no Escape button");
        return -1;
    }
    return Press(r, id, error);
}

int PrintDialog::ResetPane(ViewRecord* r, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    // Allowed for whichever view is in front, under the same rule as control events.
    if (!canAct(*impl_, r, error)) return -1;
    if (!endEditing(r, error)) return -1;
    r->view->SpSetDefault();
    // Runs after the defaults are set, so the view can adjust them; the pass that follows then
    // judges the final values.
    r->view->CMResetPane();
    UpdatePass(r, true);
    return 0;
}

void PrintDialog::LoadPreset(const cf::Value& settings) {
    Impl& d = *impl_;
    // Ignored while a sub-dialog is open, whose controls would otherwise change under the user,
    // and for anything but a dictionary.
    if (d.closed || !d.modal.empty() || !settings.is(cf::Type::Dictionary)) return;
    PMPrintSettings ticket = &d.print->printSettings;
    // The ticket has to be filled first, because loadView reads the values from it and not from
    // the preset.
    CopyIntoJobTicket(ticket, settings);
    for (ViewRecord* r : Panes()) loadView(r, ticket, true);
    for (ViewRecord* r : SubWindows()) loadView(r, ticket, true);
    // A preset does not override the administrator.
    for (const auto& p : d.plugins) {
        if (p->info.running) copyAdminSettingsIntoJob(p.get());
    }
    for (ViewRecord* r : Panes()) UpdatePass(r, true);
    reloadDetailViews(d);
}

std::vector<SummaryLine> PrintDialog::Summary(ViewRecord* r) {
    std::vector<SummaryLine> lines;
    cf::MutableArray labels, values;
    SummaryOf(r, &labels, &values, false);
    // The longer list sets the number of lines, since a view's own summary hook may append more
    // labels than values or the reverse.
    for (size_t i = 0; i < std::max(labels.count(), values.count()); ++i)
        lines.push_back({labels.at(i).text(), values.at(i).text()});
    return lines;
}

std::vector<std::string> PrintDialog::DetailRows(ViewRecord* r) {
    std::vector<std::string> out;
    if (!r || !r->detail || impl_->closed) return out;
    // Reloaded and drawn with an empty rectangle before reading, so the rows come from the job as
    // it is now.
    r->detail->CMReloadView();
    r->detail->CMDrawRect(Rect{});
    for (View* element : r->plugin->nib->ElementsOf(r->detail)) {
        auto* table = dynamic_cast<TableView*>(element);
        if (!table) continue;
        for (const TableView::Row& row : table->Rows()) {
            std::string line;
            // Cells are joined by tabs, the same form that rowNamed accepts for a whole row.
            for (size_t i = 0; i < row.cells.size(); ++i) line += (i ? "\t" : "") + row.cells[i].text;
            out.push_back(line);
        }
    }
    return out;
}

// Returns 1 when printing goes ahead and the dialog has closed, 0 when a field or a plug-in holds
// it back and the dialog stays open, and -1 when it is closed already or a sub-dialog is open.
int PrintDialog::Print() {
    Impl& d = *impl_;
    if (d.closed || !d.modal.empty()) return -1;
    if (d.shownPane) {
        std::string why;
        if (!endEditing(d.shownPane, &why)) {
            d.Error(why);
            return 0;
        }
    }
    // All panes are saved, shown or not. Sub-dialogs are left out, as each wrote its values when
    // it was accepted.
    for (ViewRecord* r : Panes()) saveToContainers(r);
    for (const auto& p : d.plugins) {
        // Asked after the saving, so a plug-in can judge the finished job. The first refusal ends
        // the round, and what was saved stays saved.
        if (p->info.running && !p->plugin()->CMShouldPrint()) return 0;
    }
    // A plug-in may have stored one with the common setter, which knows no containers.
    DropRefusedJobTicketKeys(&d.print->printSettings);
    Close();
    return 1;
}

// May be called more than once: Print calls it, the destructor calls it again, and the second call
// returns at once.
void PrintDialog::Close() {
    Impl& d = *impl_;
    if (d.closed) return;
    // Set before any hook runs, so that a hook calling back into the dialog is refused instead of
    // working on views that are being ended.
    d.closed = true;
    // The shown pane is told that it goes away, but its answer is not heeded: closing cannot be
    // refused.
    if (d.shownPane) d.shownPane->view->CMShouldHide();
    d.shownPane = nullptr;
    for (const auto& p : d.plugins) {
        if (!p->info.running) continue;
        for (auto& r : p->views) {
            if (r->view) r->view->CMTerminate();
            else r->detail->CMTerminate();
        }
        // The plug-in ends after all its views, so it is still there for them while they
        // terminate.
        p->plugin()->CMTerminate();
        p->plugin()->CMReleasePluginOutlet();
    }
    // The queued alert ends hold plain pointers to view records, so they go before the plug-in
    // records, which are then removed from the last loaded to the first.
    d.pendingAlertEnds.clear();
    while (!d.plugins.empty()) d.plugins.pop_back();
}

bool PrintDialog::IsClosed() const { return impl_->closed; }

// Points into the print session, which Close does not release, so the ticket can still be read
// after Print has returned 1.
PMPrintSettings PrintDialog::PrintSettings() const { return &impl_->print->printSettings; }

std::vector<std::string> PrintDialog::Errors() const {
    std::vector<std::string> out = impl_->errors;
    // The line on unanswered alerts is made anew at each call and not stored, so it gives the
    // present count and is not repeated.
    if (impl_->print->unansweredAlerts > 0)
        out.push_back(std::to_string(impl_->print->unansweredAlerts) + " alert(s) got no answer");
    return out;
}

std::vector<std::string> PrintDialog::Warnings() const { return impl_->warnings; }

// The plug-ins' nibs write into this list. It belongs to the dialog and not to the plug-in
// records, so it can be read after Close.
std::vector<std::string> PrintDialog::ReleasedObjects() const { return impl_->released; }

int32_t FindControl(PrintDialog& dialog, ViewRecord* r, const std::string& name) {
    PDEControlTableRef table = dialog.Info(r).table;
    if (!table || name.empty()) return 0;
    // A name of digits alone is taken as a control ID, and is not looked up as a key if no such
    // control exists. At most six digits, up to 999999, keep std::stoi from overflowing; "007"
    // gives 7.
    if (name.find_first_not_of("0123456789") == std::string::npos && name.size() < 7) {
        int32_t id = std::stoi(name);
        return PDEControlDataGetByID(table, id) ? id : 0;
    }
    for (auto& row : table->rows) {
        if (row->key == name) return row->controlID;
    }
    // Names from the nib are tried after all keys, so a key wins over an equal name. With no match
    // the result is 0, which stands for no control.
    for (auto& row : table->rows) {
        if (row->control && r->plugin->nib->NameOf(row->control) == name) return row->controlID;
    }
    return 0;
}

}  // namespace pde
