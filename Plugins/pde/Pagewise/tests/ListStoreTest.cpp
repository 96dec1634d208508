// The per-page lists between UserPList and the context block.
#include "pagewise/ListStore.h"
#include "PagewiseTestSupport.h"
#include "pde/SettingsFiles.h"

using namespace pwtest;

namespace {

// The fields are page text, print type, paper source, staple, finish stapling and punch. Finish
// stapling is empty for Body and End, as these rows do not have it.
StoredRow Body() { return {"Body", "Single", "Auto", "None", "", "Off"}; }
StoredRow End() { return {"End", "Single", "Auto", "None", "", "Off"}; }
StoredRow Range(const std::string& pages, const std::string& type = "Double") {
    return {pages, type, "Tray2", "Same", "False", "Same"};
}

// The content of UserPList with the given lists in file order. The elements may be arbitrary
// values, so a test can put in something that is not a list.
cf::Value Lists(std::vector<cf::Value> lists) {
    return cf::Value::dictionary({{"PP-Select", Str("A")}, {"PP-Array", cf::Value::array(std::move(lists))}});
}

std::vector<std::string> Names(const _PagewisePluginContextBlock& ctx) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < PagewiseListCount(&ctx); ++i) names.push_back(ctx.mainDialogListNameTable[i].listName);
    return names;
}

// Goes by the stored row count and not by the valid flags, so a wrong count shows up as missing or
// extra rows.
std::vector<std::string> Pages(const _PagewisePluginContextBlock& ctx, size_t list) {
    std::vector<std::string> pages;
    for (int64_t r = 0; r < ctx.listEditDialogDetailListCount[list]; ++r)
        pages.push_back(ctx.listEditDialogDetailListTable[list][static_cast<size_t>(r)].pageText);
    return pages;
}

// Reads the names from the property list and not from the context, which lets a test see whether
// the two agree after a save.
std::vector<std::string> StoredNames(const cf::Value& user) {
    std::vector<std::string> names;
    cf::Value array = user.get("PP-Array");
    for (size_t i = 0; i < array.count(); ++i) {
        cf::Value n = array.at(i).get("PP-Name");
        names.push_back(n.asString() ? *n.asString() : "<none>");
    }
    return names;
}

class ListStoreTest : public PagewiseTest {};

TEST_F(ListStoreTest, LoadsListsRowsInPageOrderWithTheirStartPages) {
    // The ranges are stored in the order 9, 5,7, 2-3 and must come out sorted by their first page.
    WriteUser(Lists({StoredList("A", {Body(), Range("9"), Range("5,7"), Range("2-3"), End()}),
                     StoredList("B", {Body(), End()})}));
    Open();
    EXPECT_EQ(LoadAll(), 2);
    EXPECT_EQ(Names(ctx), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Pages(ctx, 0), (std::vector<std::string>{"Body", "2-3", "5,7", "9", "End"}));
    EXPECT_EQ(Pages(ctx, 1), (std::vector<std::string>{"Body", "End"}));
    const ListRows& rows = ctx.listEditDialogDetailListTable[0];
    EXPECT_EQ(rows.size(), 33u) << "MaxValue 30 + 3 rows";
    std::vector<int16_t> starts;
    for (int r = 0; r < 5; ++r) starts.push_back(rows[r].startPage);
    // Body has -1 and End 10001, so sorting by start page keeps them at the two ends of the list.
    EXPECT_EQ(starts, (std::vector<int16_t>{-1, 2, 5, 9, 10001}));
    EXPECT_EQ(rows[1].printTypeValue, "Double");
    EXPECT_EQ(rows[1].paperSourceAlias, "Tray2");
    EXPECT_EQ(rows[5].valid, 0) << "the first unused slot ends the list";
    // Lists without their own options take the PPD's defaults.
    EXPECT_EQ(ctx.mainDialogListNameTable[0].punchOption, "2holes");
    EXPECT_EQ(ctx.mainDialogListNameTable[0].stapleOption, "1StapleLeft");
}

TEST_F(ListStoreTest, EmptyStoredFieldsTakeTheJobsOrThePPDsDefaults) {
    cf::MutableDictionary list(StoredList("A", {Body(), Range("4"), End()}));
    // The print type loses both its value and its alias, so both are filled in. The input slot
    // below loses just its values, so the range row ends up with the value "Same" beside its
    // stored alias "Tray2". An array of empty strings and a missing array are treated alike.
    list.set("PP-PrintTypeValue", Strings({"", "", ""}));  // no value stored in any row
    list.set("PP-PrintType", Strings({"", "", ""}));
    list.remove("PP-InputSlotValue");                       // no array at all
    WriteUser(Lists({list.build()}));
    Open(cf::Value::dictionary({{"ZRDuplex", Str("Double")}, {"ZRInputSlot", Str("Tray3")}}));
    LoadAll();
    const ListRows& rows = ctx.listEditDialogDetailListTable[0];
    EXPECT_EQ(rows[0].printTypeValue, "Double") << "the Body row follows the job";
    EXPECT_EQ(rows[0].printTypeAlias, "2-Sided");
    EXPECT_EQ(rows[1].printTypeValue, "Same") << "a range row takes the PPD default";
    EXPECT_EQ(rows[1].printTypeAlias, "Same as Document");
    // Row 2 is End, which follows the job just as Body does, while the range row between them
    // takes "Same".
    EXPECT_EQ(rows[2].paperSourceValue, "Tray3");
    EXPECT_EQ(rows[1].paperSourceValue, "Same");
    EXPECT_EQ(rows[1].paperSourceAlias, "Tray2") << "the stored alias stays";
    // The queue's PPD gives the job a StapleOption: the stored staple value stays.
    EXPECT_EQ(rows[1].stapleValue, "Same");
    EXPECT_EQ(rows[0].finishStaplingValue, "") << "the Body row has no finish stapling";
    EXPECT_EQ(rows[1].finishStaplingValue, "False");
}

TEST_F(ListStoreTest, BrokenListsAreLeftOutAndTheFileIsNotRewrittenAtLoading) {
    cf::MutableDictionary shortPages(StoredList("Short pages", {Body(), Range("3"), End()}));
    // The page texts set the pairing of the rows, so a list whose arrays disagree in length is
    // dropped whole rather than matched up by guesswork.
    shortPages.set("PP-PageNumber", Strings({"Body", "End"}));  // two page texts for three rows
    cf::MutableDictionary wrongKinds(StoredList("Wrong kinds", {Body(), Range("6"), End()}));
    // A wrong kind of value does not condemn the list, unlike a missing page text. The number is
    // treated as no value at all, and in the staple array the one text keeps its place at index 1.
    wrongKinds.set("PP-PrintTypeValue", cf::Value::integer(7));
    wrongKinds.set("PP-StapleValue", cf::Value::array({cf::Value::integer(1), Str("On"), cf::Value::boolean(true)}));
    WriteUser(Lists({
        StoredList("One row", {Body()}),
        shortPages.build(),
        StoredList("Empty page", {Body(), Range(""), End()}),
        Str("not a list"),
        StoredList("", {Body(), Range("8"), End()}),    // position 5: named "List 05~"
        StoredList("Twice", {Body(), End()}),
        StoredList("TWICE", {Body(), End()}),          // the same name in other letters
        wrongKinds.build(),
    }));
    std::string before = pdetest::ReadTextFile(UserPath());
    Open();
    EXPECT_EQ(LoadAll(), 4);
    // Four of the eight elements survive. Replacement names use the position in the file, counted
    // from 1, and not the place among the survivors: TWICE is the seventh element and becomes
    // "List 07~", though it is the third list shown.
    EXPECT_EQ(Names(ctx), (std::vector<std::string>{"List 05~", "Twice", "List 07~", "Wrong kinds"}));
    EXPECT_EQ(Pages(ctx, 3), (std::vector<std::string>{"Body", "6", "End"}));
    EXPECT_EQ(ctx.listEditDialogDetailListTable[3][1].printTypeValue, "Same") << "a number is no stored value";
    EXPECT_EQ(ctx.listEditDialogDetailListTable[3][1].stapleValue, "On") << "the row's own text of the array stays";
    EXPECT_EQ(pdetest::ReadTextFile(UserPath()), before) << "nothing is written until the user saves";

    // The first save writes the repaired lists.
    ctx.listEditDialogListIndex = 1;
    ctx.listEditDialogListEdit = 1;
    ctx.listEditDialogListName = "Twice";
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    _ListEditSaveDataPropertyList(&ctx, nullptr, user.get());
    // The dropped elements are gone and the replacement names are stored, so from here on the
    // indexes of file and context agree.
    EXPECT_EQ(StoredNames(user->build()), (std::vector<std::string>{"List 05~", "Twice", "List 07~", "Wrong kinds"}));
}

TEST_F(ListStoreTest, ABrokenOrMissingFileLoadsNothingAndIsNeverOverwritten) {
    // Property list text that breaks off in the middle, so it cannot be read.
    pdetest::WriteTextFile(UserPath(), "<plist><dict><key>PP-Array</key>");
    std::string before = pdetest::ReadTextFile(UserPath());
    Open();
    EXPECT_EQ(LoadAll(), 0);
    EXPECT_EQ(PagewiseListCount(&ctx), 0);
    // Gives the context a name so that there would be something to save or delete. The calls must
    // still refuse with 1, because writing would replace a file whose content could not be read.
    ctx.mainDialogListNameTable[0].listName = "A";
    EXPECT_EQ(MyBrowserSaveSortedList(&ctx), 1);
    EXPECT_EQ(PagewiseMainDeleteListArgument(Str("A"), &ctx), 1);
    EXPECT_EQ(MyListEditBrowserLoadDataArgument(&ctx), 0);
    EXPECT_EQ(pdetest::ReadTextFile(UserPath()), before);

    // The second half has no file at all. Loading gives 0 lists just the same, and saving an order
    // fails since there is no array to reorder.
    unlink(UserPath().c_str());
    Open();
    EXPECT_EQ(LoadAll(), 0);
    EXPECT_EQ(MyBrowserSaveSortedList(&ctx), 1) << "no PP-Array";
}

TEST_F(ListStoreTest, SavingReplacesTheEditedListAtItsIndexAndAddsNewOnes) {
    WriteUser(Lists({StoredList("A", {Body(), Range("1"), End()}), StoredList("a", {Body(), End()}),
                     StoredList("C", {Body(), End()})}));
    Open();
    LoadAll();
    // "a" and "A" count as the same name, so the second one is renamed after its position.
    EXPECT_EQ(Names(ctx), (std::vector<std::string>{"A", "List 02~", "C"}));

    // Edit the second list: rename and add a row.
    ctx.listEditDialogListIndex = 1;
    ctx.listEditDialogListEdit = 1;
    ctx.listEditDialogListName = "Renamed";
    ListRows& rows = *ctx.currentRows();
    // The copy must come before row 1 is overwritten, or End would be lost. The row count is left
    // at 2, and the save still stores three rows: it goes by the rows themselves.
    rows[2] = rows[1];  // End moves down
    rows[1].pageText = "4-6";
    rows[1].startPage = 4;
    rows[1].printTypeValue = "Blank";
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    EXPECT_EQ(_ListEditSaveDataPropertyList(&ctx, nullptr, user.get()), 0);
    cf::Value saved = user->build();
    EXPECT_EQ(StoredNames(saved), (std::vector<std::string>{"A", "Renamed", "C"}));
    EXPECT_EQ(saved.get("PP-Array").at(1).get("PP-PageNumber"), Strings({"Body", "4-6", "End"}));
    EXPECT_EQ(saved.get("PP-Array").at(1).get("PP-PrintTypeValue").at(1), Str("Blank"));
    EXPECT_EQ(saved.get("PP-Array").at(1).get("PP-PunchOfDlg"), Str("2holes"));
    EXPECT_EQ(Names(ctx), (std::vector<std::string>{"A", "Renamed", "C"}));

    // A new list goes in at the end; an edit whose list is gone from the file is added, not written over another.
    ctx.listEditDialogListIndex = 3;
    ctx.listEditDialogListEdit = 0;
    ctx.listEditDialogListName = "D";
    ctx.listEditDialogDetailListTable[3] = ctx.listEditDialogDetailListTable[2];
    _ListEditSaveDataPropertyList(&ctx, nullptr, user.get());
    // The flag says edit, but the dictionary has no list at index 7. Appending keeps the edit
    // without overwriting a list that belongs to another name.
    ctx.listEditDialogListIndex = 7;
    ctx.listEditDialogListEdit = 1;
    ctx.listEditDialogListName = "E";
    ctx.listEditDialogDetailListTable[7] = ctx.listEditDialogDetailListTable[2];
    _ListEditSaveDataPropertyList(&ctx, nullptr, user.get());
    EXPECT_EQ(StoredNames(user->build()), (std::vector<std::string>{"A", "Renamed", "C", "D", "E"}));
}

TEST_F(ListStoreTest, ReorderingWritesTheNameTablesOrder) {
    WriteUser(Lists({StoredList("A", {Body(), End()}), StoredList("B", {Body(), Range("2"), End()}),
                     StoredList("C", {Body(), End()})}));
    Open();
    LoadAll();
    // Just the names are swapped, not the row tables. The save takes its order from the names and
    // moves the stored lists as a whole, so the rows of B stay with B.
    std::swap(ctx.mainDialogListNameTable[0], ctx.mainDialogListNameTable[2]);
    EXPECT_EQ(MyBrowserSaveSortedList(&ctx), 0);
    EXPECT_EQ(StoredNames(ReadUser()), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(ReadUser().get("PP-Array").at(1).get("PP-PageNumber"), Strings({"Body", "2", "End"}));
}

TEST_F(ListStoreTest, DeletingTheSecondOfThreeMovesTheThirdUp) {
    WriteUser(Lists({StoredList("A", {Body(), End()}), StoredList("B", {Body(), Range("2"), End()}),
                     StoredList("C", {Body(), Range("3"), Range("5"), End()})}));
    Open();
    LoadAll();
    // The rows and the name are removed in two calls: the first closes the gap in the row tables
    // for list 1 of 3, the second removes the name and the list in the file. If one is left out,
    // names and rows no longer line up.
    ctx.listEditDialogListIndex = 1;
    DeleteListDetailTableArgument(3, 1, &ctx);
    EXPECT_EQ(PagewiseMainDeleteListArgument(Str("B"), &ctx), 0);
    EXPECT_EQ(Names(ctx), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Pages(ctx, 1), (std::vector<std::string>{"Body", "3", "5", "End"}));
    // After the move the third place is free. It must have no rows but keep its full size, since
    // the next new list is edited in place there.
    EXPECT_EQ(ctx.listEditDialogDetailListCount[2], 0);
    EXPECT_EQ(ctx.listEditDialogDetailListTable[2].size(), 33u) << "the spare comes back empty";
    EXPECT_EQ(StoredNames(ReadUser()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(ctx.mainDialogListNameTable[1].stapleOption, "1StapleLeft");

    // A name the index does not hold: the list of that name goes.
    ctx.listEditDialogListIndex = 0;
    EXPECT_EQ(PagewiseMainDeleteListArgument(Str("C"), &ctx), 0);
    EXPECT_EQ(StoredNames(ReadUser()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(PagewiseMainDeleteListArgument(Str("Nothing"), &ctx), 0);
    EXPECT_EQ(StoredNames(ReadUser()), (std::vector<std::string>{"A"}));
}

TEST_F(ListStoreTest, NewListNamesTakeTheFirstFreeNumber) {
    Open();
    EXPECT_EQ(PagewiseMainGetNewListNameArgument(&ctx), Str("List 01"));
    ctx.mainDialogListNameTable[0].listName = "List 01";
    // Leaves a gap at 02, which must be filled before 04 is used.
    ctx.mainDialogListNameTable[1].listName = "List 03";
    EXPECT_EQ(PagewiseMainGetNewListNameArgument(&ctx), Str("List 02"));
    // Takes the names "List 01" to "List 10". With all ten in use there is no name to offer and
    // the result is null, which a caller has to check.
    for (int i = 0; i < 10; ++i) ctx.mainDialogListNameTable[i].listName = "List " + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
    EXPECT_TRUE(PagewiseMainGetNewListNameArgument(&ctx).isNull());
}

TEST_F(ListStoreTest, ReloadingTheCurrentListUndoesUnsavedEdits) {
    WriteUser(Lists({StoredList("A", {Body(), End()}), StoredList("B", {Body(), Range("2"), End()})}));
    Open();
    LoadAll();
    // The edit is made in the context alone: a changed page text and a wrong count. Reloading must
    // restore both from the file and returns the number of rows, 3 with Body and End.
    ctx.listEditDialogListIndex = 1;
    (*ctx.currentRows())[1].pageText = "7";
    *ctx.currentCount() = 5;
    EXPECT_EQ(MyListEditBrowserLoadDataArgument(&ctx), 3);
    EXPECT_EQ(Pages(ctx, 1), (std::vector<std::string>{"Body", "2", "End"}));
    MyBrowserTableClearArgument(&ctx);
    EXPECT_EQ((*ctx.currentRows())[0].valid, 0);
    EXPECT_EQ((*ctx.currentRows())[0].constraintIndex[0], -1) << "clearing keeps the constraint slots";
}

TEST_F(ListStoreTest, MaxValueSizesTheRowTables) {
    // A value that is absent, a text or not positive gives 30, and a large one is capped at 97.
    // The reduction to 16 bits comes before these checks: 65544 becomes 8 and is accepted, whereas
    // 5000 fits in 16 bits and is capped.
    struct Case {
        cf::Value maxValue;
        uint16_t expected;
    } cases[] = {
        {cf::Value(), 30},           {cf::Value::integer(10), 10}, {Str("12"), 30},
        {cf::Value::integer(0), 30}, {cf::Value::integer(-4), 30}, {cf::Value::integer(5000), 97},
        {cf::Value::integer(65536 + 8), 8},  // read as a signed 16-bit value
    };
    for (const Case& c : cases) {
        cf::MutableDictionary enable;
        if (!c.maxValue.isNull()) enable.set("MaxValue", c.maxValue);
        Open(cf::Value(), cf::Value::dictionary(
                              {{"ListEdit", cf::Value::dictionary({{"PP-Enable", enable.build()}})}}));
        EXPECT_EQ(ctx.maxDetailCount, c.expected);
        // Three slots more than the limit, for example 13 for a limit of 10.
        EXPECT_EQ(ctx.listEditDialogDetailListTable[10].size(), c.expected + 3u);
    }
}

TEST_F(ListStoreTest, StoredRowsThatTheEditorWouldRefuseAreLeftOutOneByOne) {
    std::string tooLong = "1001";  // 1,028 characters: more than the filter takes
    // Odd page numbers never touch each other, so they cannot be merged into a shorter range. Each
    // adds five characters: after 1409 the text has 1,024, ",1411" makes it 1,029, and the cut
    // leaves 1,028 ending in a digit. The row is thus refused for its length and not for a stray
    // comma.
    for (int page = 1003; tooLong.size() < 1028; page += 2) tooLong += "," + std::to_string(page);
    tooLong.resize(1028);
    ASSERT_NE(tooLong.back(), ',');
    // The order matters: "5,1-4" comes first and becomes 1-5, so the printed "3" after it overlaps
    // and is the one left out. "9-7" runs backwards and is dropped, while "7 , 6" is merely untidy
    // and becomes 6-7.
    WriteUser(Lists({StoredList("Hand", {Body(), Range("abc"), Range("0"), Range("5,1-4"), Range("3"), Range("3", "Blank"),
                                         Range(tooLong), Range("9-7"), Range("7 , 6"), End()})}));
    Open();
    EXPECT_EQ(LoadAll(), 1);
    EXPECT_EQ(Pages(ctx, 0), (std::vector<std::string>{"Body", "1-5", "3", "6-7", "End"}))
        << "a blank sheet may share a printed page; the rest of the rows stand normalised";
    EXPECT_EQ(ctx.listEditDialogDetailListTable[0][2].printTypeValue, "Blank");
    // Refused rows do not count as cut. The flag is for lists longer than MaxValue, as in the next
    // test.
    EXPECT_EQ(ctx.mainDialogListNameTable[0].rowsCut, 0);
}

TEST_F(ListStoreTest, AListLongerThanMaxValueShowsItsFirstRowsAndIsKeptAsStored) {
    std::vector<StoredRow> rows = {Body()};
    // Stored from page 12 down to 1, so the first ten rows as stored are pages 12 to 3. Sorted
    // afterwards they run from 3 to 12, which shows that the cut is made before the sorting.
    for (int page = 12; page >= 1; --page) rows.push_back(Range(std::to_string(page)));
    rows.push_back(End());
    cf::Value big = StoredList("Big", rows);
    WriteUser(Lists({big, StoredList("Small", {Body(), Range("20"), End()})}));
    Open(cf::Value(), cf::Value::dictionary({{"ListEdit", cf::Value::dictionary({{"PP-Enable", cf::Value::dictionary(
                                                                                         {{"MaxValue", cf::Value::integer(10)}})}})}}));
    EXPECT_EQ(LoadAll(), 2);
    // Ten ranges with Body and End.
    EXPECT_EQ(ctx.listEditDialogDetailListCount[0], 12);
    EXPECT_EQ(Pages(ctx, 0).at(1), "3") << "the first ten rows as stored, in page order";
    EXPECT_EQ(Pages(ctx, 0).at(10), "12");
    EXPECT_EQ(ctx.mainDialogListNameTable[0].rowsCut, 1);
    EXPECT_EQ(ctx.mainDialogListNameTable[1].rowsCut, 0);
    // Until it is saved, the list prints with every row.
    const ListRows* printed = PagewisePrintedRows(&ctx, 0);
    // The addresses are compared: the printed rows are the complete set kept beside the name, 12
    // ranges with Body and End, and not the shortened table the editor shows. A list that was not
    // cut prints from the editor's table.
    ASSERT_EQ(printed, &ctx.mainDialogListNameTable[0].storedRows);
    ASSERT_EQ(printed->size(), 14u);
    for (int page = 1; page <= 12; ++page) EXPECT_EQ((*printed)[static_cast<size_t>(page)].pageText, std::to_string(page));
    EXPECT_EQ(printed->back().startPage, kStartPageEnd);
    EXPECT_EQ(PagewisePrintedRows(&ctx, 1), &ctx.listEditDialogDetailListTable[1]);

    // Saving another list, reordering and deleting keep Big as it is stored.
    ctx.listEditDialogListIndex = 1;
    ctx.listEditDialogListEdit = 1;
    ctx.listEditDialogListName = "Small";
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    _ListEditSaveDataPropertyList(&ctx, nullptr, user.get());
    EXPECT_EQ(user->get("PP-Array").at(0), big);
    // The save changed the dictionary alone. It has to be written to the file before the
    // reordering and the deletion, which work on the file.
    ASSERT_EQ(WriteUserPlistZRDictionaryArgument(session, user.get()), 0);
    std::swap(ctx.mainDialogListNameTable[0], ctx.mainDialogListNameTable[1]);
    EXPECT_EQ(MyBrowserSaveSortedList(&ctx), 0);
    EXPECT_EQ(ReadUser().get("PP-Array").at(1), big);
    // After the swap Small is at index 0, and once it is deleted Big is the first list in the
    // file, still with its 12 ranges.
    ctx.listEditDialogListIndex = 0;
    EXPECT_EQ(PagewiseMainDeleteListArgument(Str("Small"), &ctx), 0);
    EXPECT_EQ(ReadUser().get("PP-Array").at(0), big);
}

}  // namespace
