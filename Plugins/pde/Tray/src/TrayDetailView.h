// The detail list of the trays: the paper each tray the device has holds.
#pragma once

#include <cstdint>

#include "pde/TableView.h"
#include "pde/TrayRecords.h"
#include "pde/Views.h"
#include "tray/TrayContext.h"

class TrayDetailView : public ZRDetailView {
public:
    void CMInitialize(void* context) override;
    void CMTerminate() override;
    void CMReloadView() override;
    int32_t numberOfRowsInTableView(pde::TableView* table) override;
    cf::Value tableViewObjectValueForTableColumn(pde::TableView* table, const std::string& column,
                                                 int32_t row) override;
    void tableViewWillDisplayCell(pde::TableView* table, pde::Cell* cell, const std::string& column,
                                  int32_t row) override;
    bool selectionShouldChangeInTableView(pde::TableView* table) override;

    pde::Outlet<pde::Control> outPop{this, "outPop"};
    pde::Outlet<pde::TableView> outScrDetail{this, "outScrDetail"};
    _TrayPluginContextBlock* mPluginContext = nullptr;
    TrContext* mTrayContext = nullptr;
    TrayViewInfo mTrayViewInfo;  // filled and freed by the framework
    int32_t mTrayCnt = 0;
    int32_t mInfoCnt = 0;

private:
    ZRSession session() const { return mPluginContext ? mPluginContext->ZRSession : nullptr; }
    // The device tray of the n-th block: its index in mTrayViewInfo, -1 for none.
    int32_t deviceTrayOfBlock(int32_t block) const;
};

