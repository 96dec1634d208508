// The profile manager: the device's profiles of one kind beside the ones
// registered with the driver; the user adds, creates and deletes entries,
// and OK writes the driver lists back into the profile store.
#pragma once

#include <atomic>
#include <cstdint>

#include "tonality/FixedConstraints.h"
#include "tonality/ImageContext.h"
#include "pde/PlugIn.h"
#include "pde/Views.h"

// Joins the sub-window and the table data source in one object, so the same instance takes control
// events and supplies rows to its list views. It adds only plain state here; the event, load, save
// and table handlers are overridden in the derived class.
class ImageProfile : public ZRSubWindow, public pde::TableDataSource {
public:
    PDEControlTableRef mCTLtableRef = nullptr;
    int32_t mEventID = 0;
    uint8_t isMIB = 0;
    uint8_t mIsSkipValidate = 0;
    // Has the type ProfileContextGetMibProfilesArgument takes as its cancel flag. There a failed
    // row read counts as a cancel only when the flag holds 1 at that moment.
    std::atomic<int32_t> mCancelFlag{0};
    bool mCurrentIndexValid = false;  // a kind's lists are current
};

class ImageProfile1M : public ImageProfile {
public:
    ~ImageProfile1M() override;
    void CMMakeCTLtable() override;
    void CMInitialize(void* context) override;
    void CMTerminate() override;
    void CMPreWillShow() override;
    void CMWillShow() override;
    void CMUIUpdate(bool update) override;
    void CMPostUIUpdate() override;
    void CMActEvent(pde::Control* sender, int32_t controlID, bool* outDoUpdate) override;
    bool CMIsSavePreference(uint8_t* flag) override;
    bool CMIsLoadPreference(PMPrintSettings userSettings) override;
    bool CMIsCommomSaveJobTicket() override;
    int32_t CMSaveValues(PMPrintSettings settings, int32_t container) override;
    int32_t CMLoadValues(PMPrintSettings settings, int32_t container, bool couldBePreset) override;
    void callTextDidChange(pde::Control* field) override;
    void callBecomeFirstResponder(pde::Control* field) override;

    // One object answers for both the usable and the driver list view, so in each of these
    // callbacks the table argument is what tells the two lists apart.
    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column, int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column, int32_t row) override;
    bool selectionShouldChangeInTableView(pde::TableView* table) override;
    void tableViewSelectionDidChange(pde::TableView* table) override;

    // Each outlet is built with its owner and its own member name as text. The compiler does not
    // check that the two agree, so a renamed member needs its string changed with it.
    pde::Outlet<pde::Control> oProfileListPopupList{this, "oProfileListPopupList"};
    pde::Outlet<pde::TableView> oProfileUsableListView{this, "oProfileUsableListView"};
    pde::Outlet<pde::TableView> oProfileDriverListView{this, "oProfileDriverListView"};
    pde::Outlet<pde::Control> oProfileDriverNewButton{this, "oProfileDriverNewButton"};
    pde::Outlet<pde::Control> oProfileDriverDeleteButton{this, "oProfileDriverDeleteButton"};
    pde::Outlet<pde::Control> oProfileUsableBodyButton{this, "oProfileUsableBodyButton"};
    pde::Outlet<pde::Control> oProfileOneAddButton{this, "oProfileOneAddButton"};
    pde::Outlet<pde::Control> oProfileAllAddButton{this, "oProfileAllAddButton"};
    pde::Outlet<pde::Control> oProfileHelpIcon{this, "oProfileHelpIcon"};
    pde::Outlet<pde::Control> oProfileHelpText{this, "oProfileHelpText"};
    pde::Outlet<pde::Control> oProfileEditGroupBox{this, "oProfileEditGroupBox"};
    pde::Outlet<pde::Control> oProfileEditFileNameLabel{this, "oProfileEditFileNameLabel"};
    pde::Outlet<pde::Control> oProfileEditFileNameEdit{this, "oProfileEditFileNameEdit"};
    pde::Outlet<pde::Control> oProfileEditBrowseButton{this, "oProfileEditBrowseButton"};
    pde::Outlet<pde::Control> oProfileEditProfileNameLabel{this, "oProfileEditProfileNameLabel"};
    pde::Outlet<pde::Control> oProfileEditProfileNameEdit{this, "oProfileEditProfileNameEdit"};
    pde::Outlet<pde::Control> oProfileEditLocationLabel{this, "oProfileEditLocationLabel"};
    pde::Outlet<pde::Control> oProfileEditLocationPopupList{this, "oProfileEditLocationPopupList"};
    pde::Outlet<pde::Control> oProfileCancelButton{this, "oProfileCancelButton"};
    pde::Outlet<pde::Control> oProfileOKButton{this, "oProfileOKButton"};

    _Profile1MDlg mProfile1MDlgData;

private:
    PDEControlDataRef data(int32_t id);
    // Zero lies outside the 1 to 3 that the store writes into its tables as kinds. It has to be
    // caught before the store is asked for a table, because kindIndex sends a kind it does not
    // know to the first table instead of returning null.
    static constexpr int32_t kNoKind = 0;
    int32_t kindOfIndex(int32_t index);
    _UserProfileTable* usableTableOf(int32_t index);  // null for a slot without a kind
    _UserProfileTable* driverTableOf(int32_t index);
    // The array behind defaults may be a temporary of the call expression, so the list must not be
    // kept after the call returns; what has to last is copied out of it.
    void mProfileDlgInitPopupListData(int32_t controlID, const char* optionKey, const cf::Value& list,
                                      std::initializer_list<const char*> defaults);
    void mEventProfileListPopup();
    void mDriverProfListCreate();
    void mDriverProfListRelease();
    void mDriverProfListUpdate();
    void releaseUsableLists();
    void allocateUsableStatus();
    void mEventUsableBodyButton();
    void mProfileInfoFromMIB();
    void mThread();
    void mPrinterProfListGetMIB();
    void cancelAction();
    void mEventNew();
    bool mEventOneAddButton(bool fromSelection);
    void mEventAllAdd();
    // Removing a table item through UserProfileTableDeleteItem moves the later ones down by one,
    // so after a deletion an old row number names the next entry, or an empty slot if the last
    // entry went.
    void mEventDelete();
    void mEventNameEdit(int32_t controlID);
    void mEventLocation();
    bool mValidation(int32_t controlID);
    void mEventOK_Cancel(bool ok);
    void mProfileTableRemake();
    void fillEditFields();
    void emptyEditFields(bool disable);
    void reloadLists();
    _MyUserProfile* mDriverProfListNewLastItem();
};
