// Headless table views: a list whose rows a data source gives, the cells
// the rows are drawn in, and the cell with an icon.
#pragma once

#include <cstdint>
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
    // The value of a row in the column with this identifier; null for none.
    virtual cf::Value tableViewObjectValueForTableColumn(TableView* table, const std::string& column, int32_t row);
    virtual void tableViewWillDisplayCell(TableView* table, Cell* cell, const std::string& column, int32_t row);
    virtual bool selectionShouldChangeInTableView(TableView* table);
    // Whether the row may become the selection (after the selection may change at all).
    virtual bool tableViewShouldSelectRow(TableView* table, int32_t row);
    // The selection changed (selectRow or selectNone).
    virtual void tableViewSelectionDidChange(TableView* table);
};

// A list control ('datb'). reloadData asks the data source again and keeps
// the rows as they would be drawn.
class TableView : public Control {
public:
    TableView() : Control(0x64617462 /* 'datb' */) {}

    std::vector<std::string> columns = {"data"};  // column identifiers
    TableDataSource* dataSource = nullptr;        // not owned

    struct Row {
        std::vector<Cell> cells;  // one per column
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
