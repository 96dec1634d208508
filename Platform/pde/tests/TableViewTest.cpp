// A list's selection: a click asks the data source and tells it; the owner's
// own selection does neither.
#include "pde/TableView.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_FALSE(list.selectRow(3)) << "beyond the rows";

    list.setSelectedRow(1);
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_EQ(source.asked, 2);
    EXPECT_EQ(source.told, 1);
    for (int32_t none : {-1, 3, 100}) {
        list.setSelectedRow(1);
        list.setSelectedRow(none);
        EXPECT_EQ(list.SelectedRow(), -1) << none;
    }

    list.setSelectedRow(2);
    source.rows = 2;
    list.reloadData();
    EXPECT_EQ(list.SelectedRow(), -1) << "a row that went away is no longer selected";
}

}  // namespace
