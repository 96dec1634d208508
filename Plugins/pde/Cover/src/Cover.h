// The Cover bundle: one pane for cover sheets and transparency interleave
// (variants 1MP and 2MP) and a detail view that lists the job's paper.
#pragma once

#include <cstdint>

#include "pde/PPD.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

// Relies on adjacent string literals being joined by the compiler, so the argument has to be a
// literal. With a suffix of "_X", COVER_CLASS("CoverMain") would become "CoverMain_X".
#define COVER_CLASS(name) name ZR_CLASS_SUFFIX

// The one record every view of the bundle shares.
struct _CoverPluginContextBlock {
    // The detail view reaches this through a pointer to the record, so a new session stored here
    // is seen at its next call.
    ZRSession session;
};

// Overrides just two hooks that return values; everything else comes from ZRMainPlugIn.
class CoverMainPlugin : public ZRMainPlugIn {
public:
    cf::Value CMPluginName() override;
    cf::Value CMCommViewName() override;
};

// Owns the shared record and has an outlet for each pane variant and for the detail view. The
// record lives inside this object, so the plug-in must outlive a view that keeps a pointer to it.
class CoverPlugin : public ZRPlugin {
public:
    cf::Value CMNibName() override;
    cf::Value CMPluginName() override;
    cf::Value CMPanelKind() override;
    std::unique_ptr<cf::MutableArray> CMSupportedPPDOptionKeys() override;
    void CMDefinePaneKind() override;
    void* CMInitialize() override;
    void CMTerminate() override;
    void CMReleasePluginOutlet() override;

    // An outlet is given its owner and a name as text. The nib connects by that text, so renaming
    // the member alone changes nothing for the nib, while changing the text breaks the connection.
    pde::Outlet<ZRPaneView> oCover1MP{this, "oCover1MP"};
    pde::Outlet<ZRPaneView> oCover2MP{this, "oCover2MP"};
    pde::Outlet<ZRDetailView> oDetailInfo{this, "oDetailInfo"};
    // The braces clear the record, so the session starts out null.
    _CoverPluginContextBlock mPluginContext{};
};

// Adds nothing to its base; it gives the bundle a class of its own to register under this name.
class CoverCoreView : public CorePDE {};

// Empty base of both panes.
class CoverMain : public ZRPaneView {};

// The larger pane: front and back covers, the PI front and back covers, and transparency
// interleave. Its controls are tied to PPD keywords by control ID, and the same IDs have to be
// used in the control, key and summary tables.
class CoverMain1MP : public CoverMain {
public:
    // Reads the outlets while it builds the table, so they have to be connected before this is
    // called.
    void CMMakeCTLtable() override;
    // Returns a table with static lifetime, which the caller must not free. The count includes the
    // closing row, and count may be null.
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    // Rewrites the label added last. CoverMain2MP has no such override and keeps the base
    // behaviour.
    void CMSummary(const _SummaryKeyTable& row, cf::MutableArray* labels, cf::MutableArray* values,
                   bool indent) override;
    cf::Value CMPanelName_UnLocalizedKey() override;

    // For each cover the check box and its lists have a PPD keyword in the control table. The
    // icons have a row and an ID there too, but no keyword.
    pde::Outlet<pde::Control> oMainMPFrontCheckBox{this, "oMainMPFrontCheckBox"};
    pde::Outlet<pde::Control> oMainMPFrontSetChoiceList{this, "oMainMPFrontSetChoiceList"};
    pde::Outlet<pde::Control> oMainMPFrontTrayChoiceList{this, "oMainMPFrontTrayChoiceList"};
    pde::Outlet<pde::Control> oMainMPFrontBoxIcon{this, "oMainMPFrontBoxIcon"};
    pde::Outlet<pde::Control> oMainMPFrontCoverListIcon{this, "oMainMPFrontCoverListIcon"};
    pde::Outlet<pde::Control> oMainMPFrontTrayListIcon{this, "oMainMPFrontTrayListIcon"};
    pde::Outlet<pde::Control> oMainMPBackCheckBox{this, "oMainMPBackCheckBox"};
    pde::Outlet<pde::Control> oMainMPBackSetChoiceList{this, "oMainMPBackSetChoiceList"};
    pde::Outlet<pde::Control> oMainMPBackTrayChoiceList{this, "oMainMPBackTrayChoiceList"};
    pde::Outlet<pde::Control> oMainMPBackBoxIcon{this, "oMainMPBackBoxIcon"};
    pde::Outlet<pde::Control> oMainMPBackCoverListIcon{this, "oMainMPBackCoverListIcon"};
    pde::Outlet<pde::Control> oMainMPBackTrayListIcon{this, "oMainMPBackTrayListIcon"};
    pde::Outlet<pde::Control> oMainMPPIFrontCheckBox{this, "oMainMPPIFrontCheckBox"};
    pde::Outlet<pde::Control> oMainMPPIFrontTrayChoiceList{this, "oMainMPPIFrontTrayChoiceList"};
    pde::Outlet<pde::Control> oMainMPPIFrontBoxIcon{this, "oMainMPPIFrontBoxIcon"};
    pde::Outlet<pde::Control> oMainMPPIFrontTrayListIcon{this, "oMainMPPIFrontTrayListIcon"};
    pde::Outlet<pde::Control> oMainMPPIBackCheckBox{this, "oMainMPPIBackCheckBox"};
    pde::Outlet<pde::Control> oMainMPPIBackTrayChoiceList{this, "oMainMPPIBackTrayChoiceList"};
    pde::Outlet<pde::Control> oMainMPPIBackBoxIcon{this, "oMainMPPIBackBoxIcon"};
    pde::Outlet<pde::Control> oMainMPPIBackTrayListIcon{this, "oMainMPPIBackTrayListIcon"};
    pde::Outlet<pde::Control> oMainMPTransparencyCheckBox{this, "oMainMPTransparencyCheckBox"};
    pde::Outlet<pde::Control> oMainMPTransparencySetChoiceList{this, "oMainMPTransparencySetChoiceList"};
    pde::Outlet<pde::Control> oMainMPTransparencyTrayChoiceList{this, "oMainMPTransparencyTrayChoiceList"};
    pde::Outlet<pde::Control> oMainMPTransparencyBoxIcon{this, "oMainMPTransparencyBoxIcon"};
    pde::Outlet<pde::Control> oMainMPTransparencyListIcon{this, "oMainMPTransparencyListIcon"};
    pde::Outlet<pde::Control> oMainMPTransparencyTrayListIcon{this, "oMainMPTransparencyTrayListIcon"};
    // The separators have keywords in the control table but no row in the key table or the
    // summary. The spelling "Separtor" is part of the outlet's name, so it has to stay equal to
    // the nib's.
    pde::Outlet<pde::Control> oMainMPTabCoverSepartor{this, "oMainMPTabCoverSepartor"};
    pde::Outlet<pde::Control> oMainMPTabInsertSepartor{this, "oMainMPTabInsertSepartor"};
    // Connected by the nib; no table names them and no code touches them.
    pde::Outlet<pde::Control> oMainMPTab{this, "oMainMPTab"};
    pde::Outlet<pde::Control> oNoTitleCheckBox{this, "oNoTitleCheckBox"};
    pde::Outlet<pde::Control> oNoTitleIcon1{this, "oNoTitleIcon1"};
    pde::Outlet<pde::Control> oNoTitleIcon2{this, "oNoTitleIcon2"};
    pde::Outlet<pde::Control> oNoTitleIcon3{this, "oNoTitleIcon3"};
    pde::Outlet<pde::Control> oNoTitleList1{this, "oNoTitleList1"};
    pde::Outlet<pde::Control> oNoTitleList2{this, "oNoTitleList2"};

    // Null until CMMakeCTLtable() has run.
    PDEControlTableRef mCTLtableRef = nullptr;
};

// The smaller pane: front and back cover only. It uses the same PPD keywords as CoverMain1MP for
// these, but IDs from 2002 to 2007, so the two variants never share an ID.
class CoverMain2MP : public CoverMain {
public:
    void CMMakeCTLtable() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override;
    const _SummaryKeyTable* CMSummaryTable() override;
    cf::Value CMPanelName_UnLocalizedKey() override;

    // These six are the controls that CMMakeCTLtable() enters in the table.
    pde::Outlet<pde::Control> oMain2MPFrontCheckBox{this, "oMain2MPFrontCheckBox"};
    pde::Outlet<pde::Control> oMain2MPFrontSetChoiceList{this, "oMain2MPFrontSetChoiceList"};
    pde::Outlet<pde::Control> oMain2MPFrontTrayChoiceList{this, "oMain2MPFrontTrayChoiceList"};
    pde::Outlet<pde::Control> oMain2MPBackCheckBox{this, "oMain2MPBackCheckBox"};
    pde::Outlet<pde::Control> oMain2MPBackSetChoiceList{this, "oMain2MPBackSetChoiceList"};
    pde::Outlet<pde::Control> oMain2MPBackTrayChoiceList{this, "oMain2MPBackTrayChoiceList"};
    // Connected by the nib; no table names them and no code touches them.
    pde::Outlet<pde::Control> oMain2MPFrontBoxIcon{this, "oMain2MPFrontBoxIcon"};
    pde::Outlet<pde::Control> oMain2MPFrontCoverListIcon{this, "oMain2MPFrontCoverListIcon"};
    pde::Outlet<pde::Control> oMain2MPFrontTrayListIcon{this, "oMain2MPFrontTrayListIcon"};
    pde::Outlet<pde::Control> oMain2MPBackBoxIcon{this, "oMain2MPBackBoxIcon"};
    pde::Outlet<pde::Control> oMain2MPBackCoverListIcon{this, "oMain2MPBackCoverListIcon"};
    pde::Outlet<pde::Control> oMain2MPBackTrayListIcon{this, "oMain2MPBackTrayListIcon"};

    PDEControlTableRef mCTLtableRef = nullptr;
};

// The detail view's own record; only the five options are used.
struct CoverDetailViewCtx {
    char* inputSlotState = nullptr;
    char* inputSlotStateTmp = nullptr;
    uint32_t inputSlotCount = 0;
    uint8_t enableTrayList = 0;
    // Reached through pointers to members in the list of paper lines, so initialising, rebuilding
    // and deleting treat all five alike. One stays empty when there is no PPD.
    PPDUIOptionRef ppdInputSlot;
    PPDUIOptionRef ppdMediaType;
    PPDUIOptionRef ppdMediaColor;
    PPDUIOptionRef ppdPrepunched;
    PPDUIOptionRef ppdMediaWeight;
    uint8_t flagInputSlot = 0;
    uint8_t flagMediaType = 0;
    uint8_t flagMediaColor = 0;
    uint8_t flagPrepunched = 0;
    uint8_t flagMediaWeight = 0;
    int64_t trayCount = 0;
};

// CMReloadView() turns the job's settings into the five mStr texts, and the table callbacks only
// read those texts. A change in the settings therefore shows up after a reload and not before.
class CoverDetailView : public ZRDetailView {
public:
    // The context has to point to a _CoverPluginContextBlock. The pointer is cast without a check
    // and kept.
    void CMInitialize(void* context) override;
    void CMTerminate() override;
    void CMReloadView() override;
    // Replaces the five options with new ones from the current PPD. Pointers taken from the old
    // ones must not be used afterwards.
    void mRemakePPDUIOption();

    // Also stores the count in mItemCount, which the cell callback needs to recognise the last
    // row. The table therefore has to ask for the row count before it asks for cells.
    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    bool selectionShouldChangeInTableView(pde::TableView* table) override;

    pde::Outlet<pde::Control> oInfoInputSlotPopupList{this, "oInfoInputSlotPopupList"};
    pde::Outlet<pde::TableView> oInfoMainListView{this, "oInfoMainListView"};
    _CoverPluginContextBlock* mPluginContext = nullptr;
    CoverDetailViewCtx mMyContext;
    // Counts the heading and the closing separator as well as the paper lines.
    int32_t mItemCount = 0;
    // A null text means that its line is left out of the list, label included.
    cf::Value mStrInputSlot;
    cf::Value mStrMediaType;
    cf::Value mStrMediaColor;
    cf::Value mStrPrepunched;
    cf::Value mStrMediaWeight;

private:
    // Gives a null session before CMInitialize() has stored the record.
    ZRSession session() const { return mPluginContext ? mPluginContext->session : nullptr; }
};
