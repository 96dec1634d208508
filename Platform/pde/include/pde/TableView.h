// Headless table views: a list whose rows a data source gives, the cells
// the rows are drawn in, and the cell with an icon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/Object.h"
#include "pde/Objects.h"

namespace pde {

enum class LineBreak { WordWrap, TruncateHead, TruncateMiddle, TruncateTail };

// How one cell is drawn; the data source may change it before it is shown.
class Cell {
public:
    virtual ~Cell();
    std::string text;
    double fontSize = 13.0;  // the system font at this size
    LineBreak lineBreak = LineBreak::WordWrap;
};

class TableView;

// What a list asks its owner; the defaults are an empty list.
class TableDataSource {
public:
    virtual ~TableDataSource();
    virtual int32_t numberOfRowsInTableView(TableView* table);
    // The cell a row's column is drawn in, of the data source's own kind (an
    // IconedCell for a row's warning icon); null, or the default: a plain Cell.
    virtual std::unique_ptr<Cell> tableViewDataCellForTableColumn(TableView* table, const std::string& column,
                                                                  int32_t row);
    // The value of a row in the column with this identifier; null for none.
    virtual cf::Value tableViewObjectValueForTableColumn(TableView* table, const std::string& column, int32_t row);
    virtual void tableViewWillDisplayCell(TableView* table, Cell* cell, const std::string& column, int32_t row);
    virtual bool selectionShouldChangeInTableView(TableView* table);
    // Whether the row may become the selection (after the selection may change at all).
    virtual bool tableViewShouldSelectRow(TableView* table, int32_t row);
    // The selection changed (selectRow or selectNone).
    virtual void tableViewSelectionDidChange(TableView* table);
};

// The cells of one row, one per column, each of the kind its data source gave.
class Cells {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Cell;
        using difference_type = std::ptrdiff_t;
        using pointer = const Cell*;
        using reference = const Cell&;
        const_iterator() = default;
        explicit const_iterator(std::vector<std::unique_ptr<Cell>>::const_iterator at) : at_(at) {}
        const Cell& operator*() const { return **at_; }
        const Cell* operator->() const { return at_->get(); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        std::vector<std::unique_ptr<Cell>>::const_iterator at_;
    };

    size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    const Cell& operator[](size_t i) const { return *cells_[i]; }
    const_iterator begin() const { return const_iterator(cells_.begin()); }
    const_iterator end() const { return const_iterator(cells_.end()); }
    void push_back(std::unique_ptr<Cell> cell) { cells_.push_back(std::move(cell)); }

private:
    std::vector<std::unique_ptr<Cell>> cells_;
};

// A list control ('datb'). reloadData asks the data source again (the
// cell of each row and column, its value, then lets it dress the cell) and
// keeps the rows as they would be drawn.
class TableView : public Control {
public:
    TableView() : Control(0x64617462 /* 'datb' */) {}

    std::vector<std::string> columns = {"data"};  // column identifiers
    TableDataSource* dataSource = nullptr;        // not owned

    struct Row {
        Cells cells;  // one per column
    };
    const std::vector<Row>& Rows() const { return rows_; }
    int ReloadCount() const { return reloads_; }
    int32_t SelectedRow() const { return selected_; }

    void reloadData();
    // What a click on a row does: false when the data source refuses the selection.
    bool selectRow(int32_t row);
    // What the owner selects itself: nothing is asked or told; -1 (or a row
    // beyond the list) selects none.
    void setSelectedRow(int32_t row);
    void deselectAll() { selected_ = -1; }

private:
    std::vector<Row> rows_;
    int reloads_ = 0;
    int32_t selected_ = -1;
};

}  // namespace pde

// A cell that draws an icon before its text.
class IconedCell : public pde::Cell {
public:
    pde::IconRef icon;
};
