// The Tray bundle: the paper pane (variants 1M, 2M, 1P), the carbon-copy
// and paper type dialogs, the detail list of the trays, and at Print the
// paper-type check and the carbon-copy PJL value.
#pragma once

#include <cstdint>

#include "TrayModel.h"
#include "pde/Constraints.h"
#include "pde/ConstraintHelp.h"
#include "pde/TrayRecords.h"
#include "pde/Waiting.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

// Puts the paper tray choices into the print dialog through a plug-in object, three panes, three
// families of dialogs and a detail list. TrayPlugin holds a context block by value, while the
// panes, the detail list and the per-tray and carbon-copy dialogs keep plain pointers to such a
// block, which is how they share the session and the tray model. Settings enter through
// CMLoadValues, change in CMActEvent and leave through CMSaveValues. A view must have its context
// before it can reach the session. The macro sets name and suffix side by side without pasting
// them, so they join only if both are string literals.
#define TRAY_CLASS(name) name ZR_CLASS_SUFFIX

// The record every view of the bundle receives by address.
struct _TrayPluginContextBlock {
    ::ZRSession ZRSession = nullptr;
    char onOKFlag = 0;
    // Held by value, so its address stays good for as long as the block lives. The panes, the
    // per-tray dialogs and the detail list keep a TrContext pointer next to their block pointer
    // and need not own a model themselves.
    TrContext trayContext;
    // The rule functions at the end of the per-tray part receive this block and no dialog, so a
    // selection they are to see has to be stored in the block before they are called.
    int32_t selectedItem = 0;
    // Untyped, so the compiler cannot check what is stored here, and destroying the block does not
    // release it.
    void* waitWindow = nullptr;
    cf::Value okButtonString;      // set by the per-tray dialog
    cf::Value canselButtonString;
};

// Supplies the bundle's names only; the context block and the outlets belong to TrayPlugin.
class TrayMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override;
    cf::Value CMCommViewName() override;
};

// Because the context block is a member, views that hold its address must not be used after this
// object has gone.
class TrayPlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override;
    cf::Value CMPluginName() override;
    cf::Value CMPanelKind() override;
    // The unique_ptr hands the array over to the caller, so the plug-in must build a new one for
    // each call.
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override;
    void CMDefinePaneKind() override;
    // The pointer returned here has no type, and neither has the context that the views'
    // CMInitialize takes. If the type behind it changes, the casts on both sides must change
    // together, as the compiler will not notice a mismatch.
    void* CMInitialize() override;
    bool CMShouldPrint() override;
    void CMUpdateDestinationSheet() override;
    void CMTerminate() override;
    void CMReleasePluginOutlet() override;

    // The outlets are typed with the framework's base classes, so calls made through them reach
    // the variants by virtual dispatch. Methods that only a variant declares cannot be called this
    // way without a cast.
    pde::Outlet<ZRDetailView> outDetailInfo{this, "outDetailInfo"};
    pde::Outlet<ZRPaneView> outTray1M{this, "outTray1M"};
    pde::Outlet<ZRPaneView> outTray2M{this, "outTray2M"};
    pde::Outlet<ZRPaneView> outTray3M{this, "outTray3M"};
    pde::Outlet<ZRPaneView> outTray1P{this, "outTray1P"};
    pde::Outlet<ZRSubWindow> outPaperSet1M{this, "outPaperSet1M"};
    pde::Outlet<ZRSubWindow> outPaperSet2M{this, "outPaperSet2M"};
    pde::Outlet<ZRSubWindow> outPaperSet3M{this, "outPaperSet3M"};
    pde::Outlet<ZRSubWindow> outPaperType2M{this, "outPaperType2M"};
    pde::Outlet<ZRSubWindow> outCarbonCopy1M{this, "outCarbonCopy1M"};
    pde::Outlet<ZRSubWindow> outCarbonCopy2M{this, "outCarbonCopy2M"};
    pde::Outlet<ZRSubWindow> outCarbonCopy3M{this, "outCarbonCopy3M"};
    pde::Outlet<ZRSubWindow> outCarbonCopy4M{this, "outCarbonCopy4M"};
    _TrayPluginContextBlock mPluginContext;
    // Separate from the session in mPluginContext. The views' session() reads the one in the
    // block, so changing this member alone does not reach them.
    ZRSession mZRSession = nullptr;
};

class TrayCoreView : public CorePDE {};

// Base of the panes.
class TrayMain : public ZRPaneView {
public:
    // TrayMain2M and TrayMain1P inherit this version. TrayMain1M overrides it, so for that pane
    // this one runs only if it is called by its qualified name.
    void CMInitialize(void* context) override;
    void CMShouldHideConstraints();

    // control() passes this handle on as it stands, so look controls up only after the table has
    // been set.
    PDEControlTableRef mCTLtableRef = nullptr;
    // The sub-window pointers start null and are not owned through them: destroying the pane does
    // not destroy the windows.
    ZRSubWindow* oPaperSetWindow = nullptr;
    ZRSubWindow* oCarbonCopyWindow = nullptr;
    _TrayPluginContextBlock* mPluginContext = nullptr;
    TrContext* mTrayContext = nullptr;
    // Zero selects tray mode in TrayMain1M, so a pane whose flag has not been read yet behaves as
    // if in tray mode.
    uint8_t mSimplifiedPaperType = 0;

protected:
    // Reads the block at each call, so a session replaced there is seen at once; without a block
    // the result is null. The name ZRSession has two meanings on this line: the return type, and
    // after the arrow the block's member.
    ZRSession session() const { return mPluginContext ? mPluginContext->ZRSession : nullptr; }
    // Looks the control up anew on each call instead of keeping a reference, so it follows
    // mCTLtableRef when the table is replaced.
    PDEControlDataRef control(int32_t id) const { return PDEControlDataGetByID(mCTLtableRef, id); }
    // The paper lines of the current tray's summary.
    void appendTraySummary(cf::MutableArray* labels, cf::MutableArray* values);
    // Takes the same arguments as CMLoadValues, which all three panes override, so a pane can pass
    // its own straight on. It returns nothing, so a caller learns of no failure through a result.
    void loadTrayModel(PMPrintSettings settings, int32_t container, bool couldBePreset);
};

// The fullest of the three panes: only this one overrides the action, UI update, reset and print
// hooks and accepts sub-windows.
class TrayMain1M : public TrayMain {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    // The window arrives with its kind as text, so the kind decides which of the two inherited
    // window pointers it belongs to.
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    // The number of rows goes back through count, because the return value gives just the start of
    // the table. The summary and constraint tables below come back with no count, so take care to
    // keep the ending of those tables when adding rows.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    const ConstraintRule* CMCstTableSOLID() override;
    // What is written here is what CMLoadValues has to find again, so a change of key or format
    // belongs in both.
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    // The answer goes out through ifLoad and is given for one control ID at a time.
    void CMLoadValueIfPresetFromID(int32_t controlID, bool* ifLoad) override;
    void CMPreUIUpdate() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // The two arrays are the same pair that appendTraySummary takes, so the lines of the current
    // tray can be added directly to the lists received here.
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    void CMUpdateDestinationSheet() override;
    void CMResetPane() override;
    bool CMShouldHide() override;
    // The media type check below cannot be returned from here unchanged: its 0 for go on would
    // turn into false, and its -50 for stop into true.
    bool CMShouldPrint() override;

    // 0 go on, -50 stop the print.
    int32_t mTrayMainCheckAlertMediaType();

    pde::Outlet<pde::Control> oInputSlotTitle{this, "oInputSlotTitle"};
    pde::Outlet<pde::Control> oInputSlotMenu{this, "oInputSlotMenu"};
    pde::Outlet<pde::Control> oMediaTypeTitle{this, "oMediaTypeTitle"};
    pde::Outlet<pde::Control> oMediaTypeMenu{this, "oMediaTypeMenu"};
    pde::Outlet<pde::Control> oEachTraySetButton{this, "oEachTraySetButton"};
    pde::Outlet<pde::Control> oAreaSeparator{this, "oAreaSeparator"};
    pde::Outlet<pde::Control> oOutputBinTitle{this, "oOutputBinTitle"};
    pde::Outlet<pde::Control> oOutputBinMenu{this, "oOutputBinMenu"};
    pde::Outlet<pde::Control> oOutFaceupTitle{this, "oOutFaceupTitle"};
    pde::Outlet<pde::Control> oOutFaceupMenu{this, "oOutFaceupMenu"};
    pde::Outlet<pde::Control> oCarbonCopyCheckBox{this, "oCarbonCopyCheckBox"};
    pde::Outlet<pde::Control> oCarbonCopySetButton{this, "oCarbonCopySetButton"};
    pde::Outlet<pde::Control> oSupportPSizePopupList{this, "oSupportPSizePopupList"};
    // Title and menu have separate icon outlets, so code that marks or clears a setting has to
    // handle both.
    pde::Outlet<pde::Control> oInputSlotTitleIcon{this, "oInputSlotTitleIcon"};
    pde::Outlet<pde::Control> oInputSlotMenuIcon{this, "oInputSlotMenuIcon"};
    pde::Outlet<pde::Control> oMediaTypeTitleIcon{this, "oMediaTypeTitleIcon"};
    pde::Outlet<pde::Control> oMediaTypeMenuIcon{this, "oMediaTypeMenuIcon"};
    pde::Outlet<pde::Control> oOutputBinTitleIcon{this, "oOutputBinTitleIcon"};
    pde::Outlet<pde::Control> oOutputBinMenuIcon{this, "oOutputBinMenuIcon"};
    pde::Outlet<pde::Control> oOutFaceupTitleIcon{this, "oOutFaceupTitleIcon"};
    pde::Outlet<pde::Control> oOutFaceupMenuIcon{this, "oOutFaceupMenuIcon"};

private:
    // Worked out from the flag rather than stored: 0 gives true, 1 or any other value gives false.
    bool trayMode() const { return mSimplifiedPaperType == 0; }
    // The slot is text here, whereas selectedSlot() gives a number, so the result of one cannot be
    // passed to the other without a conversion.
    void takeSuggestion(const std::string& slot, const cf::Value& suggestion);
    // Returns nothing; what it reads has to be kept in the pane's state, where trayMode() can test
    // it. Code that depends on the mode must come after it.
    void readSimplifiedPaperType();
    int32_t selectedSlot();
};

// Overrides only the three tables and the loading of values. Initialisation comes from TrayMain,
// and saving and user actions go to the framework's versions.
class TrayMain2M : public TrayMain {
public:
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const ConstraintRule* CMCstTableSOLID() override;
    const _SummaryKeyTable* CMSummaryTable() override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;

    pde::Outlet<pde::Control> oAreaSeparator{this, "oAreaSeparator"};
    pde::Outlet<pde::Control> oBtnPaper{this, "oBtnPaper"};
    pde::Outlet<pde::Control> oBtnPaperEachTray{this, "oBtnPaperEachTray"};
    pde::Outlet<pde::Control> oBtnPilePermission{this, "oBtnPilePermission"};
    pde::Outlet<pde::Control> oBtnTandemMode{this, "oBtnTandemMode"};
    pde::Outlet<pde::Control> oImgOutputOrder{this, "oImgOutputOrder"};
    pde::Outlet<pde::Control> oImgOutputOrderTitle{this, "oImgOutputOrderTitle"};
    pde::Outlet<pde::Control> oImgOutputTray{this, "oImgOutputTray"};
    pde::Outlet<pde::Control> oImgOutputTrayTitle{this, "oImgOutputTrayTitle"};
    pde::Outlet<pde::Control> oImgPaperTray{this, "oImgPaperTray"};
    pde::Outlet<pde::Control> oImgPaperTrayTitle{this, "oImgPaperTrayTitle"};
    pde::Outlet<pde::Control> oImgPilePermission{this, "oImgPilePermission"};
    pde::Outlet<pde::Control> oImgTandemMode{this, "oImgTandemMode"};
    // The string is the name that Outlet is given, and it has the same spelling as the member.
    // Changing it alters what happens at run time, not just a C++ name.
    pde::Outlet<pde::Control> oPopOutoutOrder{this, "oPopOutoutOrder"};
    pde::Outlet<pde::Control> oPopOutputTray{this, "oPopOutputTray"};
    pde::Outlet<pde::Control> oPopPaperTray{this, "oPopPaperTray"};
    pde::Outlet<pde::Control> oTxtOutputOrderTitle{this, "oTxtOutputOrderTitle"};
    pde::Outlet<pde::Control> oTxtOutputTrayTitle{this, "oTxtOutputTrayTitle"};
    pde::Outlet<pde::Control> oTxtPaperTrayTitle{this, "oTxtPaperTrayTitle"};
};

// Unlike TrayMain2M, this pane also overrides saving, the summary, hiding and the update for a new
// destination, but it leaves user actions to the framework.
class TrayMain1P : public TrayMain {
public:
    void CMMakeCTLtable() override;
    cf::Value CMPanelName_UnLocalizedKey() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    const ConstraintRule* CMCstTableSOLID() override;
    // TrayMain1M and this pane decide for themselves whether to hide; TrayMain2M does not override
    // the question.
    bool CMShouldHide() override;
    void CMUpdateDestinationSheet() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;

    pde::Outlet<pde::Control> oAreaSeparator{this, "oAreaSeparator"};
    pde::Outlet<pde::Control> oBtnPrintOnBackside{this, "oBtnPrintOnBackside"};
    pde::Outlet<pde::Control> oBtnTrayChain{this, "oBtnTrayChain"};
    pde::Outlet<pde::Control> oImgOutputOrder{this, "oImgOutputOrder"};
    pde::Outlet<pde::Control> oImgOutputOrderTitle{this, "oImgOutputOrderTitle"};
    pde::Outlet<pde::Control> oImgOutputTray{this, "oImgOutputTray"};
    pde::Outlet<pde::Control> oImgOutputTrayTitle{this, "oImgOutputTrayTitle"};
    pde::Outlet<pde::Control> oImgPaperSource{this, "oImgPaperSource"};
    pde::Outlet<pde::Control> oImgPaperSourceTitle{this, "oImgPaperSourceTitle"};
    pde::Outlet<pde::Control> oImgPaperType{this, "oImgPaperType"};
    pde::Outlet<pde::Control> oImgPaperTypeTitle{this, "oImgPaperTypeTitle"};
    pde::Outlet<pde::Control> oImgPrintOnBackside{this, "oImgPrintOnBackside"};
    pde::Outlet<pde::Control> oImgTrayChain{this, "oImgTrayChain"};
    pde::Outlet<pde::Control> oPopOutputOrder{this, "oPopOutputOrder"};
    pde::Outlet<pde::Control> oPopOutputTray{this, "oPopOutputTray"};
    pde::Outlet<pde::Control> oPopPaperSource{this, "oPopPaperSource"};
    pde::Outlet<pde::Control> oPopPaperType{this, "oPopPaperType"};
    pde::Outlet<pde::Control> oTxtOutputOrderTitle{this, "oTxtOutputOrderTitle"};
    pde::Outlet<pde::Control> oTxtOutputTrayTitle{this, "oTxtOutputTrayTitle"};
    pde::Outlet<pde::Control> oTxtPaperSourceTitle{this, "oTxtPaperSourceTitle"};
    pde::Outlet<pde::Control> oTxtPaperTypeTitle{this, "oTxtPaperTypeTitle"};
};

// What the per-tray dialog's last rule pass did, undone by the next one.
struct TrayRulePass {
    // One menu entry whose icon a pass replaced, with what is needed to put the old icon back. The
    // position is a plain index, so it holds only while the menu keeps its order: an entry noted
    // at 2 would otherwise give its old icon to whatever has moved to 2.
    struct WarnedItem {
        PDEControlDataRef popup;
        int32_t position;
        pde::IconRef before;
    };
    ConstraintPassState state;
    // Must be emptied once its icons are put back, or the next pass would undo them a second time.
    std::vector<WarnedItem> warnedItems;
};

// The values of the options a per-tray dialog edits, per tray.
struct TrayOptionsBackup {
    // The outer index is the tray and the inner one the option, in the order of the dialog's
    // editedOptions(). With 3 trays and 4 edited options it holds 3 lists of 4 values. The values
    // carry no names, so a backup makes sense only against the same list and the same trays.
    std::vector<std::vector<cf::Value>> trays;
};

// Base of the per-tray dialogs: the device read and its state.
class TrayListDlg : public ZRSubWindow, public pde::TableDataSource {
public:
    // Set separately from mTrayContext below; replacing the block means setting both again, or the
    // dialog would work with the session of one block and the model of another.
    _TrayPluginContextBlock* mPluginContext = nullptr;
    PDEControlTableRef mCTLtableRef = nullptr;
    TrContext* mTrayContext = nullptr;
    TrayOptionsBackup mTrayContextBK;
    // A second set of the same shape, so taking or restoring one backup leaves the other as it
    // was.
    TrayOptionsBackup mTrayContextMibBK;
    // The flags are atomic because the device read and the dialog may touch them from different
    // threads. Each is atomic only by itself: a reader can see one flag's new value together with
    // another's old one. Having atomics as members also means the dialog cannot be copied.
    std::atomic<uint8_t> mibConnected{0};
    std::atomic<int32_t> mCancelFlag{0};
    std::atomic<uint8_t> mIsCenceled{0};
    // Starts at 1, unlike the flags above, so a tray counts as valid until something clears this.
    std::atomic<uint8_t> mIsValidTray{1};
    int32_t mDefSaveSettingCheckBox = 0;
    cf::Value mTmpConvDict;     // the paper-type conversion as the showing found it
    cf::Value mFoundMIBCustom;  // UserPList's MIBCustom as the showing found it (null: none)
};

// Serves both as a dialog of its own and as the base of 2M and 3M. The shared code handles
// selection, device read and Cancel, and it reaches the variants' fields and controls through the
// virtual editedOptions() and showTrayInControls().
class TrayListDlg1M : public TrayListDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    // Values that Cancel is to bring back must be taken at each showing, before a control can
    // change the model; a copy made only once would bring back the state of an earlier showing.
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // Hands back the two controls by address, so the caller can fill in the hint without knowing
    // the dialog's class.
    void CMSetHintInfo(pde::Control** hintText, pde::Control** hintIcon) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    bool CMIsPPDConstraint() override;
    bool CMIsPlistConstraint() override;
    bool CMIsCommomSaveJobTicket() override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    // Receives most of what TrayListApplyRules needs. The remaining arguments, the context block
    // and the record of the last pass, are members of the dialog.
    void CMPostUpdateUIConstraintsPLISTArgument(PDEControlTableRef ruleContext, const _KEYTABLE_UICST_PPD* keyTable,
                                                int32_t tableCount, ZRSession session, ConstraintHelpRecord* help,
                                                bool isUI) override;
    const ConstraintRule* CMCstTableSOLID() override;

    // Must agree with getIndexByRow: a row counted here without a listed tray behind it would get
    // trayCount instead of a usable index.
    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    // The caller owns the cell, so the dialog must not keep a pointer to it for later use.
    std::unique_ptr<pde::Cell> tableViewDataCellForTableColumn(pde::TableView* table, const std::string& column,
                                                               int32_t row) override;
    // Columns are told apart by a string, so a name that differs from the table's by a single
    // letter matches no column.
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    void tableViewSelectionDidChange(pde::TableView* table) override;

    // The model index of the row-th listed tray; trayCount for no such row.
    int64_t getIndexByRow(int32_t row);
    // The reverse of getIndexByRow. Rows count only the listed trays, so the two numbers drift
    // apart: with trays 0 to 3 in the model and tray 1 not listed, row 1 is index 2, and index 2
    // is row 1 again.
    int32_t getRowByIndex(int64_t index);
    // Takes a model index, not a table row; a row must go through getIndexByRow first, and a
    // result equal to trayCount must not be used as an index.
    void SelectTray(int64_t index);
    void SelectTrayCurrent();
    void mEventGatherInfoButton();
    // Gets the waiting window as an argument and returns nothing, so the outcome of the read has
    // to travel through members such as the atomic flags.
    void mThread(pde::WaitingWindow* window);
    void mGetTrayMIBAndPaperInfo();
    void cancelAction();

    // What a variant edits, restored on Cancel; and its controls for the selected tray.
    virtual std::vector<TrOption TrListItem::*> editedOptions() const;
    // The index is a model index, as in SelectTray. Being virtual, it lets selection code in this
    // class fill the additional controls of a variant.
    virtual void showTrayInControls(int64_t index);

    // The table asks its data source for rows and cells, and this dialog is such a source through
    // pde::TableDataSource.
    pde::Outlet<pde::TableView> oMainList{this, "oMainList"};
    pde::Outlet<pde::Control> oTrayTitle{this, "oTrayTitle"};
    pde::Outlet<pde::Control> oTrayGroup{this, "oTrayGroup"};
    pde::Outlet<pde::Control> oPaperTypeTitle{this, "oPaperTypeTitle"};
    pde::Outlet<pde::Control> oPaperTypeTitleIcon{this, "oPaperTypeTitleIcon"};
    pde::Outlet<pde::Control> oPaperTypePopup{this, "oPaperTypePopup"};
    pde::Outlet<pde::Control> oPaperTypePopupIcon{this, "oPaperTypePopupIcon"};
    pde::Outlet<pde::Control> oGatherInfoButton{this, "oGatherInfoButton"};
    pde::Outlet<pde::Control> oSaveSettingCBox{this, "oSaveSettingCBox"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oHintText{this, "oHintText"};
    pde::Outlet<pde::Control> oHintIcon{this, "oHintIcon"};

protected:
    ZRSession session() const { return mPluginContext ? mPluginContext->ZRSession : nullptr; }
    // The selected row's tray takes the pop-up's (or box's) choice for the property.
    void takeChoice(int32_t controlID, uint32_t code);

private:
    // Private and not virtual, yet able to cover the variants' fields, because the list of fields
    // comes from editedOptions(). An option that a variant edits but leaves out of its list would
    // keep its new value after Cancel.
    void backup(TrayOptionsBackup* into) const;
    // Takes the backup as const, so the same one can be restored again later.
    void restore(const TrayOptionsBackup& from);
    void refreshAfterRead();
    // A member rather than a local, because a pass can undo the previous one only if that record
    // has outlived it.
    TrayRulePass mRulePass;
};

// Variant 2M: paper type, colour, pre-punched and weight per tray.
class TrayListDlg2M : public TrayListDlg1M {
public:
    void CMMakeCTLtable() override;
    // Replaces the 1M version for this dialog, so actions of the shared controls, such as the
    // device read button, have to be passed on to TrayListDlg1M::CMActEvent. takeChoice is
    // protected and so can be used for the added controls.
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // 3M does not override this one and so keeps the hint controls chosen by 1M.
    void CMSetHintInfo(pde::Control** hintText, pde::Control** hintIcon) override;
    const ConstraintRule* CMCstTableSOLID() override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    // The entries are pointers to members, not values: tray.*entry picks that option out of any
    // given tray, so one list serves all trays. Its order is also the order inside a backup.
    std::vector<TrOption TrListItem::*> editedOptions() const override;
    // The paper type pop-up is inherited, so the 1M version can be called for it before the added
    // controls are set.
    void showTrayInControls(int64_t index) override;

    // These come on top of the outlets inherited from 1M, which are constructed first.
    pde::Outlet<pde::Control> oPrePunchedCBox{this, "oPrePunchedCBox"};
    pde::Outlet<pde::Control> oPrePunchedCBoxIcon{this, "oPrePunchedCBoxIcon"};
    pde::Outlet<pde::Control> oColorTitle{this, "oColorTitle"};
    pde::Outlet<pde::Control> oColorTitleIcon{this, "oColorTitleIcon"};
    pde::Outlet<pde::Control> oColorPopup{this, "oColorPopup"};
    pde::Outlet<pde::Control> oColorPopupIcon{this, "oColorPopupIcon"};
    pde::Outlet<pde::Control> oWeightTitle{this, "oWeightTitle"};
    pde::Outlet<pde::Control> oWeightTitleIcon{this, "oWeightTitleIcon"};
    pde::Outlet<pde::Control> oWeightPopup{this, "oWeightPopup"};
    pde::Outlet<pde::Control> oWeightPopupIcon{this, "oWeightPopupIcon"};
};

// Variant 3M: paper type and custom paper size per tray.
class TrayListDlg3M : public TrayListDlg1M {
public:
    void CMMakeCTLtable() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    const ConstraintRule* CMCstTableSOLID() override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    // Has to name the custom paper size besides the paper type, so a backup of 3 trays holds 3
    // lists of 2 values.
    std::vector<TrOption TrListItem::*> editedOptions() const override;
    void showTrayInControls(int64_t index) override;

    pde::Outlet<pde::Control> oCustomPaperSizeTitle{this, "oCustomPaperSizeTitle"};
    pde::Outlet<pde::Control> oCustomPaperSizeTitleIcon{this, "oCustomPaperSizeTitleIcon"};
    pde::Outlet<pde::Control> oCustomPaperSizePopup{this, "oCustomPaperSizePopup"};
    pde::Outlet<pde::Control> oCustomPaperSizeIcon{this, "oCustomPaperSizeIcon"};
};

// The rule evaluation of the per-tray dialogs: conditions see the selected tray.
void TrayListApplyRules(PDEControlTableRef table, const _KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                        ZRSession session, _TrayPluginContextBlock* context, ConstraintHelpRecord* help,
                        TrayRulePass* pass);
// Takes no TrayRulePass, so marks made here cannot be recorded there for the next pass to undo.
void TrayListMarkTrays(PDEControlTableRef table, ZRSession session, _TrayPluginContextBlock* context);
// The rule and the help table are const, so a test leaves them as they were. The selected tray can
// be learned only through the context, since no dialog is passed.
bool bTrayCstMatchConditionArgument(const ConstraintRule& rule, const ConstraintHelpTable& help,
                                    _TrayPluginContextBlock* context, ZRSession session);

class CarbonCopyDlg : public ZRSubWindow {
public:
    _TrayPluginContextBlock* mPluginContext = nullptr;
    PDEControlTableRef mCTLtableRef = nullptr;
};

// The load and save pair moves the choices between the controls and the print settings; the PJL
// functions at the end of the header take only a session and no dialog.
class CarbonCopyDlg1M : public CarbonCopyDlg {
public:
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMWillShow() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    // Receives the user settings themselves, so the decision can depend on what they contain.
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    void CMSetSaveControlID(int32_t* saveControlID, int32_t* dontShowControlID) override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    const ConstraintRule* CMCstTableSOLID() override;
    const _SummaryKeyTable* CMSummaryTable() override;

    void mSetCurrentTray();
    // True means that no box is ticked, so code that requires a tray goes on when this is false.
    bool mIsCarbonCopyTrayDeselectAll();

    pde::Outlet<pde::Control> oBobyLabelText{this, "oBobyLabelText"};
    pde::Outlet<pde::Control> oBobyEditText{this, "oBobyEditText"};
    pde::Outlet<pde::Control> oHintIcon{this, "oHintIcon"};
    pde::Outlet<pde::Control> oHintText{this, "oHintText"};
    pde::Outlet<pde::Control> oTrayGroupTitle{this, "oTrayGroupTitle"};
    pde::Outlet<pde::Control> oTrayGroup{this, "oTrayGroup"};
    pde::Outlet<pde::Control> oTray1CheckBox{this, "oTray1CheckBox"};
    pde::Outlet<pde::Control> oTray2CheckBox{this, "oTray2CheckBox"};
    pde::Outlet<pde::Control> oTray3CheckBox{this, "oTray3CheckBox"};
    pde::Outlet<pde::Control> oTray4CheckBox{this, "oTray4CheckBox"};
    pde::Outlet<pde::Control> oTray5CheckBox{this, "oTray5CheckBox"};
    pde::Outlet<pde::Control> oTray6CheckBox{this, "oTray6CheckBox"};
    pde::Outlet<pde::Control> oTray7CheckBox{this, "oTray7CheckBox"};
    pde::Outlet<pde::Control> oOrderGroupTitle{this, "oOrderGroupTitle"};
    pde::Outlet<pde::Control> oOrderGroup{this, "oOrderGroup"};
    pde::Outlet<pde::Control> oOrderRadio{this, "oOrderRadio"};
    pde::Outlet<pde::Control> oConfigGroup{this, "oConfigGroup"};
    pde::Outlet<pde::Control> oSaveConfigCheckBox{this, "oSaveConfigCheckBox"};
    pde::Outlet<pde::Control> oSetDefaultIcon{this, "oSetDefaultIcon"};
    pde::Outlet<pde::Control> oDoNotShowDialogCheckBox{this, "oDoNotShowDialogCheckBox"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oResetButton{this, "oResetButton"};
    pde::Outlet<pde::Control> oCancelButton{this, "oCancelButton"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
};

class PaperTypeDlg : public ZRSubWindow {};

// Overrides the control table, the actions and the constraint hooks, but has no initialisation of
// its own and keeps no context block.
class PaperTypeDlg2M : public PaperTypeDlg {
public:
    void CMMakeCTLtable() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMIsPlistConstraint() override;
    const ConstraintRule* CMCstTableSOLID() override;

    pde::Outlet<pde::Control> oTxtTitle{this, "oTxtTitle"};
    pde::Outlet<pde::Control> oPopPaperType{this, "oPopPaperType"};
    pde::Outlet<pde::Control> oTxtPaperTypeTitle{this, "oTxtPaperTypeTitle"};
    pde::Outlet<pde::Control> oImgPaperType{this, "oImgPaperType"};
    pde::Outlet<pde::Control> oImgPaperTypeTitle{this, "oImgPaperTypeTitle"};
    pde::Outlet<pde::Control> oPopColor{this, "oPopColor"};
    pde::Outlet<pde::Control> oTxtColorTitle{this, "oTxtColorTitle"};
    pde::Outlet<pde::Control> oImgColor{this, "oImgColor"};
    pde::Outlet<pde::Control> oImgColorTitle{this, "oImgColorTitle"};
    pde::Outlet<pde::Control> oBtnPrePunched{this, "oBtnPrePunched"};
    pde::Outlet<pde::Control> oImgPrePunched{this, "oImgPrePunched"};
    pde::Outlet<pde::Control> oPopWeight{this, "oPopWeight"};
    pde::Outlet<pde::Control> oTxtWeightTitle{this, "oTxtWeightTitle"};
    pde::Outlet<pde::Control> oImgWeight{this, "oImgWeight"};
    pde::Outlet<pde::Control> oImgWeightTitle{this, "oImgWeightTitle"};
    pde::Outlet<pde::Control> oBtnHelp{this, "oBtnHelp"};
    pde::Outlet<pde::Control> oBtnDefault{this, "oBtnDefault"};
    pde::Outlet<pde::Control> oBtnCancel{this, "oBtnCancel"};
    pde::Outlet<pde::Control> oBtnOK{this, "oBtnOK"};
};

// Both a view and the source of its table's rows. The rows form blocks, one after another, and
// deviceTrayOfBlock turns a block number into a place in mTrayViewInfo.
class TrayDetailView : public ZRDetailView {
public:
    void CMInitialize(void* context) override;
    // Must leave the contents of mTrayViewInfo to the framework, which frees them; freeing them
    // here as well would release them twice.
    void CMTerminate() override;
    // The counts and the tray information describe the same state and have to be renewed together,
    // before the table asks for its rows again.
    void CMReloadView() override;
    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    // The returned bool is the table's permission to change the selection, so false keeps it as it
    // is.
    bool selectionShouldChangeInTableView(pde::TableView* table) override;

    pde::Outlet<pde::Control> outPop{this, "outPop"};
    pde::Outlet<pde::TableView> outScrDetail{this, "outScrDetail"};
    _TrayPluginContextBlock* mPluginContext = nullptr;
    TrContext* mTrayContext = nullptr;
    TrayViewInfo mTrayViewInfo;  // filled and freed by the framework
    // Kept apart from mTrayViewInfo, so a refill of that record does not change these counts by
    // itself.
    int32_t mTrayCnt = 0;
    int32_t mInfoCnt = 0;

private:
    // Null when no block is set, so callers can ask without testing the pointer first but must be
    // ready for a null session.
    ZRSession session() const { return mPluginContext ? mPluginContext->ZRSession : nullptr; }
    // The device tray of the n-th block: its index in mTrayViewInfo, -1 for none.
    int32_t deviceTrayOfBlock(int32_t block) const;
};

// The carbon-copy PJL value.
int IsCarbonCopySetArgument(ZRSession session);
// The key decides how value is to be read, and the converted form is written to result, so the
// caller has to supply a place for it.
int TrayPpdToPjlArgument(const std::string& key, const cf::Value& value, cf::Value* result, ZRSession session);
// Needs no view, so it can run with the dialog closed; what the user chose must have been saved to
// the session's settings by then.
int SetCarbonCopyPpdToPjlArgument(ZRSession session);
