// A list's selection: a click asks the data source and tells it; the owner's
// own selection does neither. The cells are of the kind the data source gives.
#include "pde/TableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a TableView through two small data sources and reads back its selection and its cells.
// selectRow plays the part of a click: it asks the source first and tells it afterwards, while
// setSelectedRow does neither. Source counts those calls, and TrayList supplies cells, values and
// icons. After a source's rows or warnings change, reloadData has to run before the table is
// looked at.
struct Source : pde::TableDataSource {
    int32_t rows = 3;
    bool allow = true;
    int asked = 0, told = 0;
    int32_t numberOfRowsInTableView(pde::TableView*) override { return rows; }
    bool selectionShouldChangeInTableView(pde::TableView*) override {
        ++asked;
        return allow;
    }
    void tableViewSelectionDidChange(pde::TableView*) override { ++told; }
};

TEST(TableView, AClickAsksAndTellsTheOwnersSelectionDoesNeither) {
    // Declared before the table, which keeps a plain pointer to it, so the source is destroyed
    // last.
    Source source;
    pde::TableView list;
    list.dataSource = &source;
    list.reloadData();

    EXPECT_TRUE(list.selectRow(2));
    EXPECT_EQ(list.SelectedRow(), 2);
    EXPECT_EQ(source.asked, 1);
    EXPECT_EQ(source.told, 1);

    source.allow = false;
    EXPECT_FALSE(list.selectRow(0));
    EXPECT_EQ(list.SelectedRow(), 2) << "a refused click changes nothing";
    EXPECT_EQ(source.told, 1);
    // Turned down without asking: the count of questions is still 2 below, one for row 2 and one
    // for row 0.
    EXPECT_FALSE(list.selectRow(3)) << "beyond the rows";

    list.setSelectedRow(1);
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_EQ(source.asked, 2);
    EXPECT_EQ(source.told, 1);
    for (int32_t none : {-1, 3, 100}) {
        // Selects a real row first, so that each value has to clear the selection itself. Rows run
        // from 0 to 2, which makes 3 the first one too far, and -1 stands for no row.
        list.setSelectedRow(1);
        list.setSelectedRow(none);
        EXPECT_EQ(list.SelectedRow(), -1) << none;
    }

    list.setSelectedRow(2);
    // With two rows left, index 2 is past the end, and the reload has to drop it.
    source.rows = 2;
    list.reloadData();
    EXPECT_EQ(list.SelectedRow(), -1) << "a row that went away is no longer selected";
}

// A list of trays like the tray dialog's: the name column is drawn in a
// cell with an icon, a warning on the trays a rule rules out.
struct TrayList : pde::TableDataSource {
    // Both lists are indexed by the same row and must keep the same length.
    std::vector<std::string> names = {"Tray 1", "Tray 2", "Bypass"};
    std::vector<bool> warned = {false, true, false};
    int32_t numberOfRowsInTableView(pde::TableView*) override { return static_cast<int32_t>(names.size()); }
    std::unique_ptr<pde::Cell> tableViewDataCellForTableColumn(pde::TableView*, const std::string& column,
                                                               int32_t) override {
        // The unique_ptr hands the cell over to the table, which owns it from then on.
        if (column == "name") return std::make_unique<IconedCell>();
        return nullptr;  // the plain cell
    }
    cf::Value tableViewObjectValueForTableColumn(pde::TableView*, const std::string& column, int32_t row) override {
        return cf::Value::string(column == "name" ? names[static_cast<size_t>(row)] : "Plain");
    }
    void tableViewWillDisplayCell(pde::TableView*, pde::Cell* cell, const std::string& column, int32_t row) override {
        // Set before the cast, so it applies to the cells of both columns.
        cell->lineBreak = pde::LineBreak::TruncateMiddle;
        // Only an IconedCell has an icon to set, so the cast leaves plain cells alone. A tray
        // without a warning gets a null icon explicitly.
        if (auto* iconed = dynamic_cast<IconedCell*>(cell); iconed && column == "name")
            iconed->icon = warned[static_cast<size_t>(row)] ? GetIconRefArgument("Warning", nullptr, nullptr, 0) : nullptr;
    }
};

TEST(TableView, EachCellIsOfTheKindTheDataSourceGives) {
    TrayList source;
    pde::TableView list;
    list.columns = {"name", "type"};
    list.dataSource = &source;
    list.reloadData();
    ASSERT_EQ(list.Rows().size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
        const pde::Cells& cells = list.Rows()[r].cells;
        ASSERT_EQ(cells.size(), 2u);
        // The cast gives null for any other kind of cell, so it tests the kind and gives access to
        // the icon at once.
        const auto* name = dynamic_cast<const IconedCell*>(&cells[0]);
        ASSERT_NE(name, nullptr) << "row " << r << ": the data source's own cell";
        EXPECT_EQ(name->text, source.names[r]);
        EXPECT_EQ(name->lineBreak, pde::LineBreak::TruncateMiddle);
        EXPECT_EQ(name->icon != nullptr, source.warned[r]) << "row " << r;
        if (name->icon) {
            EXPECT_EQ(name->icon->name, "Warning");
        }
        EXPECT_EQ(dynamic_cast<const IconedCell*>(&cells[1]), nullptr) << "a null cell is a plain one";
        EXPECT_EQ(cells[1].text, "Plain");
    }
    // A reload asks again: the warning follows the tray.
    source.warned = {true, false, false};
    list.reloadData();
    std::vector<bool> shown;
    // The cast to a reference throws if the reload produced another kind of cell, so a plain one
    // cannot pass as having no icon.
    for (const auto& row : list.Rows()) shown.push_back(dynamic_cast<const IconedCell&>(row.cells[0]).icon != nullptr);
    EXPECT_EQ(shown, source.warned);
}

}  // namespace
