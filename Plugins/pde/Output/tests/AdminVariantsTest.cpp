// The administrator dialogs that also choose the intermediate server (2M,
// 4M, 5M), without a device: the intermediate server turns the
// account-track pop-up off, the custom key is masked and sealed, 4M keeps
// the secure-print mode.
#include "OutputFixture.h"
#include "cf/PropertyList.h"
#include "pde/Encoding.h"

using namespace outputtest;

namespace {

// One row for each dialog variant, giving the control numbers the shared tests need, so that one
// test body can drive dialogs whose controls are numbered differently.
struct Variant {
    const char* name;
    int32_t nameServer, accountTrack, keyBox, keyField;
    int32_t secureMode;  // 0: the variant has none
    const char* summaryPrefix;
};

// 4M is the row with a secure-mode control. The zero in the other two switches off the steps and
// checks that would look for one.
constexpr Variant kVariants[] = {
    {"2M", 12017, 12004, 12012, 12013, 0, "Admin2M_"},
    {"4M", 17006, 17004, 17022, 17023, 17014, "Admin4M_"},
    {"5M", 17062, 17054, 17057, 17058, 0, "Admin4M_"},
};

class AdminVariants : public OutputFixture, public ::testing::WithParamInterface<Variant> {
protected:
    // The base fixture is set up first, then the variant is chosen, and both happen before a test
    // calls Open. The first test confirms the choice by comparing the dialog's variant with the
    // name.
    void SetUp() override {
        OutputFixture::SetUp();
        UseAdminVariant(GetParam().name);
    }
    // The result is dereferenced at once, so the number must belong to a row that has an edit
    // text.
    std::string Field(pde::ViewRecord* view, int32_t id) { return *PDEControlDataGetEditTextString(Row(view, id)); }
    // Reads the settings anew on each call, so a check made after OK sees what was stored and not
    // what the dialog still holds.
    cf::Value Admin() { return pde::ReadAdminPList(paths, Str("VELORAN 48Q-5t"), Str("Office")); }
};

TEST_P(AdminVariants, EveryIntermediateServerChoiceTurnsTheAccountTrackPopupOff) {
    const Variant& v = GetParam();
    // The pop-up starts as on, so that the first choice has something to turn off and the "False"
    // found at the end cannot be a leftover.
    WriteAdmin(cf::Value::dictionary({{"PopupAccountTrack", Str("True")}}));
    Open();
    ASSERT_EQ(dialog->Info(Sub("Admin")).variant, v.name);
    InAdmin([&](pde::PrintDialog& d, pde::ViewRecord* a) {
        EXPECT_TRUE(On(a, v.accountTrack));
        // The box is on just before the first choice. For the other two, the loop checks that
        // moving between server choices leaves it off and greyed.
        for (const char* choice : {"True", "NameServer", "DeviceName"}) {
            Do(d.SetControl(a, v.nameServer, choice, &error), error);
            EXPECT_FALSE(On(a, v.accountTrack)) << choice;
            EXPECT_FALSE(Enabled(a, v.accountTrack)) << choice;
        }
        // Switching the server off makes the box available again. Whether its tick returns is not
        // checked here.
        Do(d.SetControl(a, v.nameServer, "False", &error), error);
        EXPECT_TRUE(Enabled(a, v.accountTrack));
        Do(d.SetControl(a, v.nameServer, "NameServer", &error), error);
        Do(d.PressKey(a, true, &error), error);
    });
    EXPECT_TRUE(dialog->Errors().empty());
    EXPECT_EQ(*Admin().get("NameServerEnable").asString(), "NameServer");
    EXPECT_EQ(*Admin().get("PopupAccountTrack").asString(), "False");
    // The summary names a choice other than on and off by its display name.
    bool named = false;
    // Label and value are tested on the same line, because either text alone could come from
    // another row of the summary.
    for (const pde::SummaryLine& line : dialog->Summary(Sub("Admin")))
        named |= line.value == "Intermediate Server" && line.label.find("Intermediate Server") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_P(AdminVariants, TheCustomKeyIsEmptiedWhenUntickedMaskedInTheSummaryAndSealedInTheFile) {
    const Variant& v = GetParam();
    WriteAdmin(cf::Value::dictionary({}));
    Open();
    InAdmin([&](pde::PrintDialog& d, pde::ViewRecord* a) {
        EXPECT_FALSE(Enabled(a, v.keyField));
        Do(d.SetControl(a, v.keyBox, "on", &error), error);
        Do(d.TypeText(a, v.keyField, "first-key-1", &error), error);
        // The box is ticked, unticked and ticked again, so the second key is typed into a field
        // that has been emptied, and "first-key-1" must not survive.
        Do(d.SetControl(a, v.keyBox, "off", &error), error);
        EXPECT_EQ(Field(a, v.keyField), "") << "unticking empties the key at once";
        Do(d.SetControl(a, v.keyBox, "on", &error), error);
        Do(d.TypeText(a, v.keyField, "short", &error), error);
        // OK is pressed with a five-character key. The single alert is the refusal, and the script
        // goes on in the same dialog to type a longer key and press OK again.
        Do(d.PressKey(a, true, &error), error);  // too short: the dialog stays
        EXPECT_EQ(driver.alerts.size(), 1u);
        Do(d.TypeText(a, v.keyField, "office-key-2028", &error), error);
        // Runs for 4M alone, where the control number is not zero.
        if (v.secureMode) Do(d.SetControl(a, v.secureMode, "ID", &error), error);
        for (const pde::SummaryLine& line : d.Summary(a))
            EXPECT_EQ(line.value.find("office-key"), std::string::npos) << line.label;
        Do(d.PressKey(a, true, &error), error);
    });
    driver.answers = {0};
    EXPECT_EQ(driver.runs, (std::vector<std::string>{"DetailSet", "Admin"}));
    EXPECT_EQ(pdetest::ReadTextFile(adminPath()).find("office-key-2028"), std::string::npos);
    EXPECT_EQ(*MyCopyCustomEncryptionKeyArgument(Session()).asString(), "office-key-2028");
    if (v.secureMode) {
        EXPECT_EQ(*Admin().get("PopupSecureMode").asString(), "ID");
        bool modeShown = false;
        // The stored mode is "ID" but the summary shows "ID Only", so the file and the display are
        // checked separately.
        for (const pde::SummaryLine& line : dialog->Summary(Sub("Admin"))) modeShown |= line.value == "ID Only";
        EXPECT_TRUE(modeShown);
    } else {
        // Variants without the control must leave the entry out altogether, rather than store a
        // default for it.
        EXPECT_TRUE(Admin().get("PopupSecureMode").isNull());
    }
    dialog->Close();
    EXPECT_EQ(Ticket("CustomAESKeyInfo"), "<none>") << "the key never reaches the job";
}

// Google Test accepts only letters, digits and underscores in these names and needs each to be
// unique. The table's names give Admin2M, Admin4M and Admin5M.
INSTANTIATE_TEST_SUITE_P(Variants, AdminVariants, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string("Admin") + info.param.name; });

}  // namespace
