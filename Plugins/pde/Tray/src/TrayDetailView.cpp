#include "Tray.h"
#include "pde/Text.h"

void TrayDetailView::CMInitialize(void* context) {
    mPluginContext = static_cast<_TrayPluginContextBlock*>(context);
    mTrayContext = mPluginContext ? &mPluginContext->trayContext : nullptr;
}

void TrayDetailView::CMTerminate() {}

void TrayDetailView::CMReloadView() {
    if (outScrDetail) outScrDetail->reloadData();
}

int32_t TrayDetailView::numberOfRowsInTableView(pde::TableView*) { return 0; }

cf::Value TrayDetailView::tableViewObjectValueForTableColumn(pde::TableView*, const std::string&, int32_t) {
    return {};
}

void TrayDetailView::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}

bool TrayDetailView::selectionShouldChangeInTableView(pde::TableView*) { return false; }
