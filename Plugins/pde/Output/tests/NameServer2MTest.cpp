// The device-described intermediate-server dialog: its rows from a screen
// description, and the screen's cache in AdminPList against a simulated device.
#include <unistd.h>

#include <cstring>

#include "output/NameServerScreen.h"
#include "OutputFixture.h"
#include "SimDevice.h"
#include "pde/Tables.h"
#include "pde/Views.h"

using namespace outputtest;

namespace {

// ---------------------------------------------------------------------------
// Rows from a record

class Rows : public ::testing::Test {
protected:
    void SetUp() override {
        record = QLTCreateMiddleServerSetting();
        ASSERT_TRUE(record);
        // One template per line, 20 points apart, so that every row takes room.
        for (TemplateSlot slot : TemplateSlots(info)) *slot.rect = pde::Rect{10, 3, 100, 17};
        // Rows start 50 points below the top of the window. The overflow test below counts on this
        // figure and on the 20-point steps.
        info.startPosY = 50;
    }
    // Takes the next free slot of the record's fixed array and returns it, so a test can fill in
    // the part that fits the type. The slot belongs to the record.
    _Control& add(uint8_t type, const char* name = "Row") {
        _Control& c = record->ControlList.Control[record->ControlList.ArraySize++];
        // Fields a test does not set are zero. The loops below set ArraySize back to 0 and reuse
        // the first slot, which would otherwise still hold the values of the case before.
        std::memset(&c, 0, sizeof c);
        c.Type = type;
        // A name as long as the field would be copied without a closing NUL.
        std::strncpy(c.CustomName, name, sizeof c.CustomName);
        return c;
    }
    NameServerRows rows(double height = 400) { return MakeNameServerRows(*record, info, height); }

    std::unique_ptr<_MiddleServerSetting> record;
    UIResInfo info;
};

TEST_F(Rows, EachKindBuildsItsTitleAndValueView) {
    _Control& s = add(kQLTControlString, "Name");
    std::strcpy(s.StringControl.Value, "abcdef");
    // With a limit of 4, "abcdef" becomes "abcd". The display type 2 below is what makes the field
    // a secure one.
    s.StringControl.Max = 4;
    s.StringControl.DisplayType = 2;
    // Fifteen digits, of which the first ten are shown. The display cuts the text and does not
    // round the number.
    add(kQLTControlNumeric).NumericControl.Value = 123456789012345LL;
    _Control& t = add(kQLTControlToggle);
    std::strcpy(t.ToggleControl.TrueButtonName, "Yes");
    std::strcpy(t.ToggleControl.FalseButtonName, "No");
    t.ToggleControl.Value = 0;
    std::strcpy(add(kQLTControlText).TextControl.Value, "Read me");
    _Control& sel = add(kQLTControlStaticSelection);
    sel.StaticSelectionControl.SelectionList.ArraySize = 3;
    for (int i = 0; i < 3; ++i) {
        std::snprintf(sel.StaticSelectionControl.SelectionList.Selection[i].Id, 16, "id%d", i);
        std::snprintf(sel.StaticSelectionControl.SelectionList.Selection[i].Name, 256, "Entry %d", i);
    }
    // The value is matched with the entries' ids, not their names, so "id2" selects index 2.
    std::strcpy(sel.StaticSelectionControl.Value, "id2");
    add(kQLTControlNone);
    add(42, "Odd");

    NameServerRows r = rows();
    // Each of the seven records gives a row, including the empty kind and the unknown 42, so row
    // numbers stay in step with the record.
    ASSERT_EQ(r.controls.size(), 7u);
    EXPECT_EQ(r.controls[0].title->text, "Name");
    EXPECT_EQ(r.controls[0].values[0]->text, "abcd") << "at most Max bytes";
    EXPECT_TRUE(r.controls[0].values[0]->secure);
    EXPECT_EQ(r.controls[1].values[0]->text, "1234567890") << "cut to ten characters";
    EXPECT_FALSE(r.controls[1].values[0]->secure);
    EXPECT_EQ(r.controls[2].values[0]->items[0].title, "Yes");
    EXPECT_EQ(r.controls[2].values[0]->state, 1) << "false selects the second button";
    EXPECT_EQ(r.controls[3].title->text, "Read me");
    EXPECT_TRUE(r.controls[3].values.empty());
    EXPECT_EQ(r.controls[4].values[0]->items.size(), 3u);
    EXPECT_EQ(r.controls[4].values[0]->state, 2);
    EXPECT_TRUE(r.controls[5].values.empty());
    EXPECT_EQ(r.controls[6].title->text, "Odd");
    EXPECT_EQ(r.controls[6].title->frame.width, 0) << "an unknown kind: a title without size";
    // Rows go down the window, one under the other.
    EXPECT_LT(r.controls[1].title->frame.y, r.controls[0].title->frame.y);
}

TEST_F(Rows, DateAndTimeViewsByDisplayType) {
    struct Case {
        uint8_t displayType;
        size_t views;
    } cases[] = {{1, 13}, {2, 8}, {3, 5}, {4, 15}, {9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayType);
        record->ControlList.ArraySize = 0;
        add(kQLTControlDateAndTime).DateAndTimeControl.DisplayType = c.displayType;
        NameServerRows r = rows();
        ASSERT_EQ(r.controls.size(), 1u);
        EXPECT_EQ(r.controls[0].values.size(), c.views);
        // For a date row, the row's type holds the display type and not the control kind.
        EXPECT_EQ(r.controls[0].type, c.displayType);
    }
}

TEST_F(Rows, DateDefaultsFromTheDeviceOnlyWhenInRange) {
    // In the second case month 13, day 0 and minute 60 lie outside their ranges and leave empty
    // fields. Zones beyond twelve hours either way, such as 12:30 or -12:-30, select the "no zone"
    // entry instead of the nearest one.
    struct Case {
        const char *month, *day, *hour, *minute, *zoneHour, *zoneMinute;
        std::string monthShown, dayShown, hourShown, minuteShown, zone;
    } cases[] = {
        {"7", "31", "9", "5", "5", "30", "7", "31", "9", "5", " +5:30"},
        {"13", "0", "77", "60", "-3", "-30", "", "", "77", "", " -3:30"},
        {"1", "1", "0", "0", "0", "0", "1", "1", "0", "0", "  0:00"},
        {"12", "15", "1", "1", "13", "0", "12", "15", "1", "1", "  --"},
        {"12", "15", "1", "1", "12", "30", "12", "15", "1", "1", "  --"},
        {"12", "15", "1", "1", "-12", "-30", "12", "15", "1", "1", "  --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.day + " " + c.zoneHour + ":" + c.zoneMinute);
        record->ControlList.ArraySize = 0;
        _DateAndTimeControl& d = add(kQLTControlDateAndTime).DateAndTimeControl;
        d.DisplayType = 4;
        // This makes the device's value the starting value. The last check below leaves it at zero
        // and gets empty fields.
        d.DefaultType = 2;
        d.Value.Year = 2026;
        std::strcpy(d.Value.Month, c.month);
        std::strcpy(d.Value.Day, c.day);
        std::strcpy(d.Value.Hour, c.hour);
        std::strcpy(d.Value.Minute, c.minute);
        std::strcpy(d.Value.TimeZone.Hour, c.zoneHour);
        std::strcpy(d.Value.TimeZone.Minute, c.zoneMinute);
        NameServerRows r = rows();
        const auto& v = r.controls[0].values;
        ASSERT_EQ(v.size(), 15u);
        // The value fields sit at indexes 1, 4, 7, 9 and 12, with the zone list at 14. Adding or
        // removing a view in the row moves these numbers.
        EXPECT_EQ(v[1]->text, "2026");
        EXPECT_EQ(v[4]->text, c.monthShown);
        EXPECT_EQ(v[7]->text, c.dayShown);
        EXPECT_EQ(v[9]->text, c.hourShown);
        EXPECT_EQ(v[12]->text, c.minuteShown);
        ASSERT_EQ(v[14]->items.size(), 50u);
        // The state is an index into the fifty items, so the title is looked up through it. For
        // +5:30 it is 13.
        EXPECT_EQ(v[14]->items[v[14]->state].title, c.zone);
    }
    // Without the device's default the fields are empty and no zone is chosen.
    record->ControlList.ArraySize = 0;
    add(kQLTControlDateAndTime).DateAndTimeControl.DisplayType = 4;
    NameServerRows r = rows();
    EXPECT_EQ(r.controls[0].values[1]->text, "");
    // Index 49 is the last item, "  --", which stands for no zone.
    EXPECT_EQ(r.controls[0].values[14]->state, 49);
}

// The list goes in half-hour steps, with zero at index 24, so an offset of h hours is at 24 - 2h:
// +5:30 gives 24 - 11 = 13, and -3:30 gives 24 + 7 = 31. Entry 49 follows the 49 real offsets. The
// row builder relies on this order when it selects a zone.
TEST_F(Rows, TimeZoneListRunsFromPlusTwelveToMinusTwelve) {
    std::vector<std::string> items = TimeZoneItems();
    ASSERT_EQ(items.size(), 50u);
    EXPECT_EQ(items[0], "+12:00");
    EXPECT_EQ(items[13], " +5:30");
    EXPECT_EQ(items[23], " +0:30");
    EXPECT_EQ(items[24], "  0:00");
    EXPECT_EQ(items[25], " -0:30");
    EXPECT_EQ(items[31], " -3:30");
    EXPECT_EQ(items[48], "-12:00");
    EXPECT_EQ(items[49], "  --");
}

TEST_F(Rows, TextsStayInsideTheirFieldsAndOnCharacterBoundaries) {
    _Control& full = add(kQLTControlString);
    std::memset(full.CustomName, 'N', sizeof full.CustomName);  // no NUL at all
    _Control& utf8 = add(kQLTControlString, "x");
    std::strcpy(utf8.StringControl.Value, "\xC3\xA9\xC3\xA9");  // two two-byte characters
    // The text takes four bytes and the limit is three. Cutting there would split the second
    // character, so the cut moves back to two bytes.
    utf8.StringControl.Max = 3;
    NameServerRows r = rows();
    // The name fills all 32 bytes without a NUL, so its reader must stop at the size of the field
    // and not run on into the next one.
    EXPECT_EQ(r.controls[0].title->text, std::string(32, 'N')) << "a full name is shown whole";
    EXPECT_EQ(r.controls[1].values[0]->text, "\xC3\xA9") << "never half a character";
}

TEST_F(Rows, CountsOutsideTheRecordAreClamped) {
    // These counts come from the device and may be larger than the arrays they describe. 500 rows
    // are cut to 100, 255 entries to 20, and a negative count gives no rows.
    record->ControlList.ArraySize = 500;
    record->ControlList.Control[0].Type = kQLTControlStaticSelection;
    record->ControlList.Control[0].StaticSelectionControl.SelectionList.ArraySize = 255;
    NameServerRows r = rows();
    EXPECT_EQ(r.controls.size(), 100u);
    EXPECT_EQ(r.controls[0].values[0]->items.size(), 20u);
    record->ControlList.ArraySize = -3;
    EXPECT_TRUE(rows().controls.empty());
}

TEST_F(Rows, AScreenTallerThanTheWindowGrowsItByTheOverflow) {
    for (int i = 0; i < 20; ++i) add(kQLTControlString);
    NameServerRows r = rows(400);
    // 20 rows of two 20-point steps below 350, and the 100-point margin.
    const double bottom = 400 - 50 - 20 * 40;
    EXPECT_EQ(r.growth, 100 - bottom);
    EXPECT_EQ(r.windowHeight, 400 + r.growth);
    EXPECT_EQ(r.controls.back().values[0]->frame.y, bottom + r.growth) << "moved up with the growth";
    // One row ends at 400 - 50 - 40 = 310, well above the 100-point margin, so the window keeps
    // its height.
    record->ControlList.ArraySize = 1;
    EXPECT_EQ(rows(400).growth, 0);
}

// ---------------------------------------------------------------------------
// The dialog against the simulated device

std::string screenOf(const std::string& controls, int count) {
    // The count is passed in and not worked out from the rows, so the caller has to keep the two
    // in step.
    return "<Language>en</Language><ControlList><ArraySize>" + std::to_string(count) + "</ArraySize>" + controls +
           "</ControlList><Screen><Id>S1</Id><Type>1</Type></Screen>";
}

const std::string kStringRow =
    "<Control><Name>1</Name><CustomName>Project</CustomName><Id>C1</Id><Type>1</Type>"
    "<StringControl><Value>p-1</Value><DisplayType>2</DisplayType><Max>32</Max></StringControl></Control>";
// Display type 4 gives the full fifteen views, and default type 2 puts the device's date into
// them.
const std::string kDateRow =
    "<Control><Name>2</Name><CustomName>Until</CustomName><Id>C2</Id><Type>4</Type><DateAndTimeControl>"
    "<Value><Year>2026</Year><Month>12</Month><Day>24</Day><Hour>18</Hour><Minute>30</Minute>"
    "<TimeZone><Hour>5</Hour><Minute>30</Minute></TimeZone></Value><DisplayType>4</DisplayType>"
    "<DefaultType>2</DefaultType></DateAndTimeControl></Control>";
// Type 77 is unknown, so this row should add a title and no field.
const std::string kOddRow = "<Control><Name>3</Name><CustomName>Later</CustomName><Type>77</Type></Control>";

class Device2M : public OutputFixture {
protected:
    void SetUp() override {
        // Ports below 1024 normally need root. The skip returns from SetUp, so the rest of the
        // preparation is not done and the test body does not run.
        if (geteuid() != 0) GTEST_SKIP() << "the simulated device serves its description on port 80";
        OutputFixture::SetUp();
        std::string info = pdetest::ReadTextFile(customInfoPath());
        // The search text includes the file's line breaks and tabs, so a change in the layout of
        // the property list makes the check below fail rather than leave the wrong dialog type in
        // place.
        const std::string from = "<key>NameServer</key>\n\t\t<dict>\n\t\t\t<key>DialogType</key>\n\t\t\t<string>1M</string>";
        size_t at = info.find(from);
        ASSERT_NE(at, std::string::npos);
        // Steps back from the end of the match by the length of "1M</string>" to land on the "1M",
        // and replaces just those two characters. Other dialogs' types are not touched.
        info.replace(at + from.size() - std::string("1M</string>").size(), 2, "2M");
        pdetest::WriteTextFile(customInfoPath(), info);
    }
    // The caller owns the device and must hold on to it while the dialog talks to it. The
    // product's settings are pointed at its address and port here, so this goes before Open.
    std::unique_ptr<sim::Device> Start(long long renewal, const std::string& screen) {
        sim::DeviceSetup setup;
        setup.renewalFlag = renewal;
        setup.screen = screen;
        auto d = std::make_unique<sim::Device>(setup);
        EXPECT_TRUE(d->ok());
        PointAt(d->address(), d->soapPort());
        return d;
    }
    // Also used on its own to name an address where no device answers.
    void PointAt(const std::string& address, unsigned port) {
        pdetest::WritePlist(paths.pdePlistDir + "/VELORAN 48Q-5t.plist",
                            cf::Value::dictionary({{"Quillet", cf::Value::dictionary({{"EntryType", Str("Simulate")},
                                                                                    {"SimIPAddress", cf::Value::string(address)},
                                                                                    {"SimPortNo", cf::Value::string(std::to_string(port))}})}}));
    }
    cf::Value Admin() { return pde::ReadAdminPList(paths, Str("VELORAN 48Q-5t"), Str("Office")); }
    // Counts the requests for the screen alone, so other requests to the device do not disturb the
    // result.
    static int Fetches(const sim::Device& d) {
        int n = 0;
        for (const std::string& a : d.actions()) n += a == "AppReqGetMiddleServerSetting";
        return n;
    }
    // What the dialog shows while it is open at Print: its run-time rows' texts.
    struct Shown {
        std::vector<std::string> texts;
        bool hint = false;
        std::string hintText;
        double height = 0;
    };
    // The script is queued first and Print then runs it. It fills the local result by reference,
    // which is valid because Print finishes before this method returns. With ok false the dialog
    // is cancelled and Print must return 0.
    Shown PrintAndLook(bool ok = true) {
        Shown shown;
        InDialog([&shown, ok, this](pde::PrintDialog& d, pde::ViewRecord* v) {
            pde::PDEView* view = d.Info(v).view;
            // Takes the window's direct subviews that are controls. The hint is reached through
            // its outlet instead, which is why the texts can be empty while the hint shows.
            for (pde::View* sub : view->subviews)
                if (auto* c = dynamic_cast<pde::Control*>(sub)) shown.texts.push_back(c->text);
            auto* hint = dynamic_cast<pde::Control*>(view->FindOutlet("oMask01_HintText")->Target());
            shown.hint = hint && !hint->hidden;
            shown.hintText = hint ? hint->text : "";
            shown.height = view->frame.height;
            Do(d.PressKey(v, ok, &error), error);
        });
        EXPECT_EQ(dialog->Print(), ok ? 1 : 0);
        return shown;
    }
};

TEST_F(Device2M, WithoutACachedFlagTheHintShowsAndTheDeviceIsNotAsked) {
    // A working device with a screen is there, so the empty request list shows that the dialog
    // chose not to ask, not that it failed to reach it.
    auto d = Start(5, screenOf(kStringRow, 1));
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    Open();
    Shown shown = PrintAndLook();
    EXPECT_TRUE(shown.hint);
    EXPECT_NE(shown.hintText.find("administrator"), std::string::npos) << shown.hintText;
    EXPECT_TRUE(shown.texts.empty());
    EXPECT_TRUE(d->actions().empty());
    EXPECT_EQ(Ticket("NameServerPublic"), "True");
}

TEST_F(Device2M, AChangedScreenIsFetchedOnceCachedAndThenReused) {
    // The value is 4294967296 + 5. The cached flag is 4, so it differs and the screen is fetched;
    // the flag stored afterwards is 5.
    auto d = Start(4294967301LL, screenOf(kStringRow + kDateRow + kOddRow, 3));  // low 32 bits: 5
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}, {"IntermediateFlag", cf::Value::integer(4)}}));
    Open();
    Shown first = PrintAndLook();
    EXPECT_FALSE(first.hint);
    // Project and its field; the date row's title and its fifteen views; the odd row's title.
    ASSERT_EQ(first.texts.size(), 2u + 16u + 1u);
    EXPECT_EQ(first.texts[0], "Project");
    EXPECT_EQ(first.texts[1], "p-1");
    EXPECT_EQ(first.texts[2], "Until");
    EXPECT_EQ(first.texts[4], "2026");
    EXPECT_EQ(first.texts[18], "Later");
    EXPECT_EQ(Fetches(*d), 1);
    cf::Value admin = Admin();
    EXPECT_EQ(admin.get("IntermediateFlag").asInteger(), 5) << "stored with the screen it made valid";
    EXPECT_TRUE(admin.get("IntermediateData").is(cf::Type::Dictionary));

    dialog->Close();
    Open();
    // This run is cancelled, and still shows the rows from the cache. The fetch count stays at 1
    // over both runs.
    Shown again = PrintAndLook(false);  // the same flag: the cached screen, not asked again
    EXPECT_EQ(again.texts, first.texts);
    EXPECT_EQ(Fetches(*d), 1);
    // If the growth were added to the height left by the first run, the window would get taller
    // with each opening.
    EXPECT_EQ(again.height, first.height) << "each opening starts from the layout size";
}

// The inner block fills the cache from a live device and then destroys it, so the second half has
// nothing but the cache to draw on.
TEST_F(Device2M, AnUnreachableDeviceFallsBackToTheCacheWithItsAlert) {
    {
        auto d = Start(5, screenOf(kStringRow, 1));
        WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}, {"IntermediateFlag", cf::Value::integer(4)}}));
        Open();
        PrintAndLook();
        dialog->Close();
        dialog.reset();
    }
    PointAt("127.0.0.1", 9);  // nothing listens on the discard port
    // Alerts from the first half are dropped, so the count of one below belongs to the failed
    // connection. The answer queued next is for that alert.
    driver.alerts.clear();
    driver.answers.push_back(1);
    Open();
    Shown shown = PrintAndLook();
    // The same two texts the device delivered earlier, now read from the stored screen.
    EXPECT_EQ(shown.texts, (std::vector<std::string>{"Project", "p-1"}));
    EXPECT_EQ(driver.alerts.size(), 1u);
}

TEST_F(Device2M, SummaryShowsOnlyThePublicUserChoice) {
    Open();
    EXPECT_TRUE(dialog->Summary(Sub("NameServer")).empty()) << "the intermediate server is off";
    dialog->Close();
    // The setting is written after the first dialog is closed and before the next Open, which then
    // shows the line that was absent.
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}}));
    Open(cf::Value::dictionary({{"NameServerPublic", Str("False")}}));
    std::vector<pde::SummaryLine> lines = dialog->Summary(Sub("NameServer"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].label, "Public User");
    // The stored text "False" is shown as "No".
    EXPECT_EQ(lines[0].value, "No");
}

TEST_F(Device2M, AMalformedScreenGivesTheRowsThatCanBeBuilt) {
    // The reply announces 65535 rows but holds one complete row, then a list that claims 200
    // entries and has none, and breaks off inside a tag. Neither count may be trusted as a loop
    // limit.
    auto d = Start(5, "<Language>en</Language><ControlList><ArraySize>65535</ArraySize>" + kStringRow +
                          "<Control><Type>6</Type><StaticSelectionControl><SelectionList><ArraySize>200"
                          "</ArraySize></SelectionList></StaticSelectionControl></Control><Control><Type>");
    WriteAdmin(cf::Value::dictionary({{"NameServerEnable", Str("True")}, {"IntermediateFlag", cf::Value::integer(4)}}));
    Open();
    Shown shown = PrintAndLook();  // no crash, no hang; whatever rows the reply held
    // A hidden hint means the dialog took the path that builds rows, even from a damaged reply.
    EXPECT_FALSE(shown.hint);
}

}  // namespace
