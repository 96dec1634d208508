// The view classes of a bundle: panes, sub-dialogs (and the
// detail-settings dialog), the detail view and the outline of sub-dialog
// summaries, with their CM hooks and Sp services.
//
// The framework drives the views in a fixed order (pde/Dialog.h). Every
// hook has a default that leaves the framework's own work alone: a view
// that overrides nothing is loaded, updated, saved and summarised from its
// tables alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "common/PrintSettings.h"
#include "pde/ControlData.h"
#include "pde/Object.h"
#include "pde/Objects.h"
#include "pde/Session.h"
#include "pde/TableView.h"
#include "pde/Tables.h"

class ZRSubWindow;
struct ConstraintHelpRecord;  // pde/ConstraintHelp.h

namespace pde {

struct ViewRecord;  // the framework's record of one set-up view

// What panes and sub-dialogs share.
class PDEView : public View, public Object {
public:
    // Set-up.
    virtual void CMMakeCTLtable();
    virtual void CMInitialize(void* context);
    virtual void CMSetSubWindow(const std::string& kind, ZRSubWindow* window);
    virtual cf::Value CMPanelName_UnLocalizedKey();
    virtual void CMSetHintInfo(Control** hintText, Control** hintIcon);
    virtual void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID);

    // Static tables; null for none. The key table stores its row count, end row included.
    virtual const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count);
    virtual const _SummaryKeyTable* CMSummaryTable();
    virtual void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                           bool indent);
    virtual const ConstraintRule* CMCstTableSOLID();

    // Showing and updating.
    virtual void CMPreWillShow();
    virtual void CMWillShow();
    virtual void CMPreUIUpdate();
    virtual void CMUIUpdate(bool update);
    virtual void CMPostUIUpdate();
    virtual void CMActEvent(Control* sender, int32_t controlID, bool* outDoUpdate);
    virtual bool CMIsPPDConstraint();   // default YES
    virtual bool CMIsPlistConstraint(); // default YES
    // Called in every update pass of a view with a control table, after the
    // framework's own passes: ruleContext is the view's control table, help
    // the pass's help record (pde/ConstraintHelp.h), isUI YES.
    virtual void CMPostUpdateUIConstraintsPLISTArgument(PDEControlTableRef ruleContext,
                                                        const _KEYTABLE_UICST_PPD* keyTable, int32_t tableCount,
                                                        ZRSession session, ConstraintHelpRecord* help, bool isUI);

    // Saving and loading.
    virtual bool CMPreSaveValues(int32_t container);  // default YES
    virtual int32_t CMSaveValues(PMPrintSettings settings, int32_t container);
    // The framework calls this one; by default it hands the settings to the dictionary form.
    virtual int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset);
    virtual int32_t CMLoadValues(const cf::Value& dictionary, int32_t container);
    virtual void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad);
    virtual bool CMIsLoadPreference(PMPrintSettings userSettings);  // default NO
    virtual bool CMIsSavePreference(uint8_t* flag);                  // default NO
    virtual bool CMIsLoadJobTicket(PMPrintSettings settings, bool preset);  // default YES
    virtual bool CMIsCommomSaveJobTicket();                          // default YES

    // Alerts, windows, panes.
    virtual void CMAlertEnd(bool ok, const cf::Value& cancelString);
    virtual cf::Value CMWindowTitle();
    virtual bool CMPerformDoubleAction(ZRSubWindow* window);  // default YES
    virtual bool CMSubWindowIsAdminDlg();                     // default NO
    virtual void CMResetPane();
    virtual bool CMShouldHide();  // default YES
    virtual void CMTerminate();

    // Text editing.
    virtual void callTextDidChange(Control* field);
    virtual void callBecomeFirstResponder(Control* field);
    virtual bool callTextShouldNotEndEditing(Control* field);  // default NO: editing may end

    // Services of both panes and sub-dialogs.
    void SpShowAlertAndSetAppDelegate(const cf::Value& message, const cf::Value& informativeText,
                                      const cf::Value& cancelString);
    void SpSetDefault();
    cf::Value SpLocalizedString(const cf::Value& key);
    cf::Value SpCTLKeyValue(int32_t controlID, bool isAlias);
    void SpCTLRefreshPPDAndPopup(int32_t controlID);
    void SpCTLRebuildPopup(int32_t controlID);

    // Methods other views call.
    void summary(cf::MutableArray* labels, cf::MutableArray* values, bool indent);
    int32_t saveValues(PMPrintSettings settings, int32_t container);
    void UIUpdate(bool update);

    // The window's title, as the nib gives it.
    std::string title;
    ViewRecord* mmRecord = nullptr;  // set by the framework

protected:
    PDEControlTableRef initControls(const ControlTableEntry* table, int32_t enterID, int32_t escapeID);
};

}  // namespace pde

class ZRPaneView : public pde::PDEView {
public:
    virtual bool CMShouldPrint();  // default YES
    virtual void CMUpdateDestinationSheet();

    PDEControlTableRef SpInitControls(const ControlTableEntry* table);
    int SpCTLSetKeyValue(int32_t controlID, const cf::Value& value);
    int SpCTLUpdateTicket(int32_t controlID);
};

class ZRSubWindow : public pde::PDEView {
public:
    PDEControlTableRef SpInitControls(const ControlTableEntry* table, int32_t enterKey, int32_t escKey);
    // Ends the modal run; willShow then answers 1 for OK, 2 for Cancel.
    void SpCloseWindow(bool ok);
    // NO when the field's text breaks its limits; the user has then been told, with the label.
    bool SpValidateEdit(int32_t controlID, const cf::Value& labelKey, const cf::Value& cancelString);
    cf::Value SpEncode(const cf::Value& key, const cf::Value& valueString);
    cf::Value SpDecode(const cf::Value& key, const cf::Value& valueString);
    void SpCTLSetDefaultString(int32_t controlID, const cf::Value& text);
    cf::Value SpGetDialogDictOfPlist();

    // 0 not shown (its do-not-show-again flag is set and honoured), 1 OK, 2 Cancel.
    int32_t willShow(pde::View* parent, bool useDontShow);
};

class ZRDetailView : public pde::View, public pde::Object, public pde::TableDataSource {
public:
    virtual void CMInitialize(void* context);
    virtual void CMSetSubWindow(const std::string& kind, ZRSubWindow* window);
    virtual void CMReloadView();
    virtual void CMDrawRect(const pde::Rect& rect);
    virtual void CMTerminate();
    virtual void callTextDidChange(pde::Control* field);
    virtual void callBecomeFirstResponder(pde::Control* field);
    virtual bool callTextShouldNotEndEditing(pde::Control* field);

    pde::ViewRecord* mmRecord = nullptr;  // set by the framework
};

// The outline of sub-dialog summaries in a detail-settings dialog: one item
// per sub-dialog (its title) with its summary lines below.
// With a list it shows there, one row per item (the title) and, under an
// expanded item, one row per summary line ("label: value").
class ZROutlineView : public pde::View, public pde::Object, public pde::TableDataSource {
public:
    struct Item {
        std::string title;
        std::vector<std::string> labels, values;
        bool expanded = true;
    };

    void initialize(ZRSubWindow* window, ZRSubWindow* const* summaryWindows, int32_t summaryWindowsCount);
    // A double click on an item: opens its dialog when the owning dialog lets it.
    void DoubleAction(int32_t item);
    // The same with the list: the list becomes the outline's (this is its data source).
    void initialize(pde::TableView* list, ZRSubWindow* window, ZRSubWindow* const* summaryWindows,
                    int32_t summaryWindowsCount);
    // Opens the dialog of the item the list's selected row belongs to; nothing without a selection.
    // fromDoubleClick: the user double-clicked (the owner's CMPerformDoubleAction: is asked either way).
    void DoubleAction(bool fromDoubleClick);
    void reloadData();  // the list shows the items as they stand now
    void Reset();       // the outline's own state back: every item expanded, no row selected
    void allExpandItem();
    void allCollapseItem();
    void terminate();

    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;

    // The items as they stand now (summaries asked anew).
    std::vector<Item> Items();

private:
    // The item of each list row and its summary line (-1 for the title row).
    struct ListRow {
        size_t item;
        int32_t line;
    };
    std::vector<ListRow> listRows();

    ZRSubWindow* window_ = nullptr;
    pde::TableView* list_ = nullptr;
    std::vector<ZRSubWindow*> windows_;
    std::vector<bool> expanded_;
};
