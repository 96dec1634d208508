#include "Pagewise.h"

void PagewiseDetailView::CMInitialize(void* context) { mDialogData = static_cast<_PagewisePluginContextBlock*>(context); }
void PagewiseDetailView::CMTerminate() {}
void PagewiseDetailView::CMReloadView() {}
int32_t PagewiseDetailView::numberOfRowsInTableView(pde::TableView*) { return 0; }
cf::Value PagewiseDetailView::tableViewObjectValueForTableColumn(pde::TableView*, const std::string&, int32_t) {
    return cf::Value::string("-");
}
void PagewiseDetailView::tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string&, int32_t) {
    if (!cell) return;
    cell->fontSize = 11.0;
    cell->lineBreak = pde::LineBreak::TruncateMiddle;
}
bool PagewiseDetailView::selectionShouldChangeInTableView(pde::TableView*) { return false; }
