// The detail view and the detail-settings dialog: the overview of every
// Output dialog's settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output/OutputContext.h"
#include "pde/TableView.h"

// The windows a detail overview summarises, one slot per kind.
struct OutputSummaryWindows {
    // These pointers are borrowed and never deleted here. A slot is null until set() fills it, and
    // users of the struct have to expect that.
    ZRSubWindow* oSecurePrintDlg = nullptr;
    ZRSubWindow* oStoreInBoxDlg = nullptr;
    ZRSubWindow* oSendEmailDlg = nullptr;
    ZRSubWindow* oAuthenticationDlg = nullptr;
    ZRSubWindow* oServerSetDlg = nullptr;
    ZRSubWindow* oNameServerDlg = nullptr;
    ZRSubWindow* oAccountTrackDlg = nullptr;
    ZRSubWindow* oAdminDlg = nullptr;
    ZRSubWindow* oJobNameDlg = nullptr;

    void set(const std::string& kind, ZRSubWindow* window);
};

// Serves as the data source of its own list: the row count triggers the rebuild, and the cell
// method reads the result.
class OutputDetailView : public ZRDetailView {
public:
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMReloadView() override;

    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    bool selectionShouldChangeInTableView(pde::TableView* table) override;

    // Discards the old rows and fills mViewList again; any earlier row index loses its meaning.
    void mMakeViewInfo();
    // This and the block methods below append to mViewList, which must already exist;
    // mMakeViewInfo sees to that before calling them.
    void mMakeViewInfoSecurePrintDlg(ZRSubWindow* dialog);
    void mMakeViewInfoStoreInBoxDlg(ZRSubWindow* dialog);
    void mMakeViewInfoSendEmailDlg(ZRSubWindow* dialog);
    void mMakeViewInfoAuthenticationDlg(ZRSubWindow* dialog);
    void mMakeViewInfoNameServerDlg(ZRSubWindow* dialog);
    void mMakeViewInfoAccountTrackDlg(ZRSubWindow* dialog);
    void mMakeViewInfoAdminDlg(ZRSubWindow* dialog);
    void mMakeViewInfoJobNameDlg(ZRSubWindow* dialog);

    pde::Outlet<pde::TableView> oDetailInfoListView{this, "oDetailInfoListView"};
    // Borrowed from the caller of CMInitialize. While it is null the row count stays at zero.
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    // Null means that no row count has been asked for yet, which is treated differently from an
    // empty list.
    std::unique_ptr<cf::MutableArray> mViewList;
    OutputSummaryWindows mWindows;
};

// A forward declaration is enough here, because the dialog holds the class through a unique_ptr
// and has its constructor and destructor outside the header.
class OutputOutlineRows;

// Shows the outline as a plain table: clicks change the outline, and the table is then reloaded
// from it.
class OutputDetailSetDlg : public ZRSubWindow {
public:
    OutputDetailSetDlg();
    ~OutputDetailSetDlg() override;
    const _KEYTABLE_UICST_PPD* CMPPDKeyTable(int32_t* count) override { return OutputPPDKeyTable(count); }
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMSetSubWindow(const std::string& kind, ZRSubWindow* window) override;
    void CMWillShow() override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    // Returns false to keep the outline from opening the given window.
    bool CMPerformDoubleAction(ZRSubWindow* window) override;
    void CMTerminate() override;
    void mDoubleAction();

    pde::Outlet<pde::Control> oStatusLabelText{this, "oStatusLabelText"};
    pde::Outlet<pde::TableView> oStatusListView{this, "oStatusListView"};
    pde::Outlet<pde::Control> oChangeButton{this, "oChangeButton"};
    pde::Outlet<pde::Control> oOpenAllButton{this, "oOpenAllButton"};
    pde::Outlet<pde::Control> oCloseAllButton{this, "oCloseAllButton"};
    pde::Outlet<pde::Control> oHelpButton{this, "oHelpButton"};
    pde::Outlet<pde::Control> oOKButton{this, "oOKButton"};
    OutputSummaryWindows mWindows;
    // Becomes 1 on the first showing. It keeps the outline from being built twice and tells
    // CMTerminate that the outline has to be terminated.
    char mWillShowFlag = 0;
    // Declared before mOutlineRows on purpose: members are destroyed in reverse order, so the rows
    // go before the outline they point to.
    std::unique_ptr<ZROutlineView> mZROutlineView;
    std::unique_ptr<OutputOutlineRows> mOutlineRows;  // the outline as the list draws it
    _OutputPluginContextBlock* mOutputInfo = nullptr;
    // The initial true is only a placeholder; the first showing replaces it with what the PPD
    // says.
    bool mStoreOffered = true;      // the PPD's output methods include a store method
    bool mDoubleClickAction = false;  // a double click in the list opens the row's dialog

private:
    // Gives -1 when nothing is selected or the list is not connected.
    int32_t selectedRow() const;
};
