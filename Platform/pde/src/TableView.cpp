/*
 * Fills a table by asking its data source for the row count, the cells and their values, and keeps
 * the index of one selected row. The selection methods check against the rows that reloadData()
 * stored, so a row can be selected only after a reload has produced it. The data source's default
 * answers describe an empty table whose selection may change freely.
 */
#include "pde/TableView.h"

namespace pde {

Cell::~Cell() = default;
TableDataSource::~TableDataSource() = default;

int32_t TableDataSource::numberOfRowsInTableView(TableView*) { return 0; }
std::unique_ptr<Cell> TableDataSource::tableViewDataCellForTableColumn(TableView*, const std::string&, int32_t) {
    return std::make_unique<Cell>();
}
cf::Value TableDataSource::tableViewObjectValueForTableColumn(TableView*, const std::string&, int32_t) { return {}; }
void TableDataSource::tableViewWillDisplayCell(TableView*, Cell*, const std::string&, int32_t) {}
bool TableDataSource::selectionShouldChangeInTableView(TableView*) { return true; }
bool TableDataSource::tableViewShouldSelectRow(TableView*, int32_t) { return true; }
void TableDataSource::tableViewSelectionDidChange(TableView*) {}

namespace {
constexpr int32_t kMaxRows = 100000;  // a data source that claims more is cut here
}

void TableView::reloadData() {
    ++reloads_;
    rows_.clear();
    if (!dataSource) return;
    int32_t n = dataSource->numberOfRowsInTableView(this);
    // A negative count needs no check, because the loop below then makes no rows.
    if (n > kMaxRows) n = kMaxRows;
    for (int32_t r = 0; r < n; ++r) {
        Row row;
        for (const std::string& column : columns) {
            std::unique_ptr<Cell> cell = dataSource->tableViewDataCellForTableColumn(this, column, r);
            // The source may return null; an empty cell takes its place so that each row keeps one
            // cell per column and the text has somewhere to go.
            if (!cell) cell = std::make_unique<Cell>();
            cf::Value v = dataSource->tableViewObjectValueForTableColumn(this, column, r);
            if (const std::string* s = v.asString()) cell->text = *s;
            else if (auto i = v.asInteger()) cell->text = std::to_string(*i);
            // Runs after the text is set, so the source can still change what the cell shows.
            dataSource->tableViewWillDisplayCell(this, cell.get(), column, r);
            row.cells.push_back(std::move(cell));
        }
        rows_.push_back(std::move(row));
    }
    // The selection is kept by index, not by content: with row 4 selected, a reload to 4 rows
    // gives -1, while one to 5 rows keeps it.
    if (selected_ >= static_cast<int32_t>(rows_.size())) selected_ = -1;
}

bool TableView::selectRow(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(rows_.size())) return false;
    // The source can veto twice, and a veto leaves the old selection. It is told of the change
    // only after selected_ is set, so its handler sees the new row.
    if (dataSource && !dataSource->selectionShouldChangeInTableView(this)) return false;
    if (dataSource && !dataSource->tableViewShouldSelectRow(this, row)) return false;
    selected_ = row;
    if (dataSource) dataSource->tableViewSelectionDidChange(this);
    return true;
}

// Unlike selectRow(), neither asks nor tells the data source; an index out of range clears the
// selection to -1.
void TableView::setSelectedRow(int32_t row) {
    selected_ = row >= 0 && row < static_cast<int32_t>(rows_.size()) ? row : -1;
}

}  // namespace pde
