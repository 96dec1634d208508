// Control data: registration against the PPD, values and settings,
// defaults, items, limits, and the way into the job ticket.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "pde/ControlData.h"
#include "pde/JobTicket.h"

namespace {

using pdetest::Str;

// Sets up the situation that the tests start from: a session on the test PPD, a nib's worth of
// controls in known states, and a table registered from rows that bind control IDs to controls and
// keys. Each test then calls the PDEControlData functions on an entry and checks both sides, the
// control it drives and the setting the session would store. These two can differ, because typing
// changes only the control until the setting is updated. The rows cover a shared ID, a key the PPD
// lacks, controls without a PPD key and a row past the end marker.
class ControlDataTest : public pdetest::SessionTest {
protected:
    void SetUp() override {
        WriteEntry({"SecureName"});
        Open();
        name.text = "nib text";
        save.state = 1;
        rows = {
            {1002, &paper, kControlKindPopupButton, "MediaType"},
            {1002, &paperIcon, kControlKindIcon, nullptr},  // an icon under its control's ID
            {1015, &carbonCopy, kControlKindCheckBox, "CarbonCopySet"},  // not in this PPD
            {1016, &staple, kControlKindCheckBox, "StapleSet"},
            {4002, &name, kControlKindEditText, "SecureName"},
            {4005, &save, kControlKindCheckBox, "SecureSaveConfig"},  // no PPD key
            {4010, &amount, kControlKindEditText, "FrontUDValue"},
            {4011, &stepper, kControlKindLittleArrows, nullptr},
            {0, nullptr, 0, nullptr},
            {9999, &paper, kControlKindPopupButton, "MediaType"},  // after the end row: not registered
        };
        // The controls must have their nib values before this call: the table takes "nib text" and
        // the checked state as the first settings and defaults of entries without a PPD choice.
        // The last argument lists the keys to be looked up in the PPD.
        table = pde::CreateControlTable(session, rows.data(), {"MediaType", "CarbonCopySet", "StapleSet"});
    }
    // Looks the entry up by control ID on every use, so a test never holds a reference across a
    // change to the table.
    PDEControlDataRef Data(int id) { return PDEControlDataGetByID(table.get(), id); }

    pde::Control paper{kControlKindPopupButton}, paperIcon{kControlKindIcon}, carbonCopy{kControlKindCheckBox},
        staple{kControlKindCheckBox}, name{kControlKindEditText}, save{kControlKindCheckBox},
        amount{kControlKindEditText}, stepper{kControlKindLittleArrows};
    std::vector<ControlTableEntry> rows;
    // Declared last, so it is destroyed before the rows and the controls whose addresses it was
    // given.
    PDEControlTableOwner table;
};

TEST_F(ControlDataTest, RegistrationBindsThePPDOptions) {
    // Eight rows stand before the zero row. The icon that shares ID 1002 and the check box missing
    // from the PPD both count.
    ASSERT_EQ(PDEControlDataTblGetCount(table.get()), 8);
    EXPECT_EQ(PDEControlDataGetByID(table.get(), 9999), nullptr);
    EXPECT_EQ(PDEControlDataControl(Data(1002)), &paper);  // the first row of an ID
    ASSERT_EQ(paper.items.size(), 3u);
    EXPECT_EQ(paper.items[1].keyword, "Thick");
    EXPECT_EQ(paper.items[1].title, "Thick Paper");
    EXPECT_EQ(paper.state, 0);  // the PPD default Plain
    // The last argument selects the form of the value: 0 gives the PPD keyword, 1 the title shown
    // to the user.
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(1002), 0), Str("Plain"));
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(1002), 1), Str("Plain Paper"));
    EXPECT_EQ(PDEControlDataGetPPDItemCount(Data(1002)), 3);

    EXPECT_FALSE(PDEControlDataInitEnable(Data(1015)));  // the model has no carbon copy
    EXPECT_FALSE(carbonCopy.enabled);
    EXPECT_TRUE(PDEControlDataInitEnableByTblID(table.get(), 1016));
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(1016), 0), Str("False"));
    EXPECT_TRUE(PDEControlDataInitEnable(Data(4005)));  // not a PPD key: always offered
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(4005), 0), Str("True"));  // the nib's state
    EXPECT_EQ(PDEControlDataKey(Data(4011)), cf::Value());
}

TEST_F(ControlDataTest, SettersChangeControlAndSettingTypingOnlyTheControl) {
    // The choices are Plain, Thick and OHP in PPD order, so OHP is index 2 in the control and in
    // the setting.
    EXPECT_EQ(PDEControlDataSetPPDValueString(Data(1002), Str("OHP")), 0);
    EXPECT_EQ(paper.state, 2);
    EXPECT_EQ(PDEControlDataGetIntValue(Data(1002), 0), 2);
    EXPECT_EQ(PDEControlDataSetPPDValueString(Data(1002), Str("Glossy")), -1);  // no such choice
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(1002), 0), Str("OHP"));
    // Index 7 lies beyond the three choices and is refused, as the unknown keyword is.
    EXPECT_EQ(PDEControlDataSetIntValue(Data(1002), 7, 0), -1);

    name.text = "typed";
    // Typing has changed the control alone, so the setting still holds the text taken at
    // registration until PDEControlDataUpdateSetting copies it over.
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(4002), 0), Str("nib text"));
    EXPECT_EQ(PDEControlDataGetIntValue(Data(1016), 1), 0);
    PDEControlDataUpdateSetting(Data(4002));
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(4002), 0), Str("typed"));

    PDEControlDataSetPPDValueString(Data(1016), Str("true"));  // a check box takes True in any case
    EXPECT_EQ(staple.state, 1);
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(1016), 0), Str("True"));
}

TEST_F(ControlDataTest, DefaultsComeBack) {
    PDEControlDataSetPPDValueString(Data(1002), Str("OHP"));
    // With no other default set, this goes back to the PPD's own, Plain at index 0.
    PDEControlDataSetDefault(Data(1002));
    EXPECT_EQ(paper.state, 0);
    EXPECT_EQ(PDEControlDataGetPPDDefaultString(Data(1002), 0), Str("Plain"));

    // Replaces the default with index 1, so restoring it now gives Thick instead of Plain.
    PDEControlDataSetDefValue(Data(1002), 1);
    EXPECT_EQ(PDEControlDataDefValue(Data(1002)), 1);
    PDEControlDataSetDefaultSetting(Data(1002));
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(1002), 0), Str("Thick"));

    // A text field has no PPD default, so the one set here is what must replace "someone" in the
    // control.
    PDEControlDataDefSetString(Data(4002), Str("guest"));
    PDEControlDataSetStringValue(Data(4002), Str("someone"));
    PDEControlDataSetDefault(Data(4002));
    EXPECT_EQ(name.text, "guest");
    // The default of a check box without a PPD key is the state it had at registration, which
    // SetUp made 1.
    EXPECT_EQ(PDEControlDataDefValue(Data(4005)), 1);
}

TEST_F(ControlDataTest, ItemsStateAndIcons) {
    PDEControlDataItemSetEnabled(Data(1002), 2, false);
    EXPECT_FALSE(PDEControlDataItemIsEnabled(Data(1002), 2));
    EXPECT_TRUE(PDEControlDataItemIsEnabled(Data(1002), 1));
    EXPECT_FALSE(PDEControlDataItemIsEnabled(Data(1002), 3));  // no such item
    pde::IconRef warning = GetIconRefArgument("Warning", nullptr, nullptr, FourCharCode("ICNC"));
    PDEControlDataSetIconByIndex(Data(1002), 1, warning);
    EXPECT_EQ(paper.items[1].icon, warning);
    // The icon's name is the two path parts and the base name joined in that order: "pv/" +
    // "JobManage/" + "Jobmanagement_print".
    PDEControlDataSetIcon(Data(1002), GetIconRefArgument("Jobmanagement_print", "pv/", "JobManage/", 0));
    EXPECT_EQ(paper.icon->name, "pv/JobManage/Jobmanagement_print");

    PDEControlDataSetHiddenByTblID(table.get(), 4005, true);
    EXPECT_TRUE(save.hidden);
    PDEControlDataSetEnabled(Data(4005), false);
    EXPECT_FALSE(PDEControlDataIsEnabled(Data(4005)));

    // Rebinds the media popup to the choices of another option. Plain is not among them, so the
    // value must move to one that is.
    _PPDUIOption slots;
    PPDReference ppd;
    ASSERT_EQ(GetPPDReference(session, &ppd, 0), 0);
    ASSERT_TRUE(SetupPPDUIOption(&slots, ppd, "ZRInputSlot", session));
    PDEControlDataSetPPDInfo(Data(1002), slots);  // new choices: the old value is gone
    EXPECT_EQ(PDEControlDataItemGetCount(Data(1002)), 3);
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(1002), 0), Str("Auto"));
}

TEST_F(ControlDataTest, TextRulesAndLittleArrows) {
    EXPECT_EQ(PDEControlDataTextInfo(Data(4010)), nullptr);
    // Digits only, one to five characters: "12a" fails on its last character, and the empty text
    // on the minimum length.
    PDEControlDataSetTextInfo(Data(4010), {kTextRuleNumeric, 1, 5});
    // This range belongs to the field, but the stepper linked to it below has to stop at it too.
    PDEControlDataSetMinMaxValue(Data(4010), 0, 20);
    PDEControlDataSetStringValue(Data(4010), Str("12a"));
    EXPECT_EQ(PDEControlDataCheckTextEx(Data(4010), 0, 0, session, 0), kTextCheckIllegalCharacter);
    PDEControlDataSetStringValue(Data(4010), Str(""));
    EXPECT_EQ(PDEControlDataCheckTextEx(Data(4010), 0, 0, session, 0), kTextCheckTooShort);

    // The stepper steps its own value and shows it in the field.
    PDEControlDataInitLittleArrow(Data(4011), Data(4010), 1);
    // A step of 1 takes 18.5 to 19.5. The next would give 20.5 and is held at the maximum of 20.
    PDEControlDataSetLittleArrowValue(Data(4011), 18.5);
    PDEControlDataLittleArrowStep(Data(4011), true);
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(4010), 0), Str("19.5"));
    PDEControlDataLittleArrowStep(Data(4011), true);  // stops at the field's maximum
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(4010), 0), Str("20"));
    EXPECT_EQ(PDEControlDataGetPPDValueString(session, Data(4011), 0), Str("20"));
    // The lower end holds as well: a step down from 0 stays at 0.
    PDEControlDataSetLittleArrowValue(Data(4011), 0);
    PDEControlDataLittleArrowStep(Data(4011), false);
    EXPECT_EQ(amount.text, "0");
    // An increment and range of its own: whole steps of 0.04 stay exact.
    PDEControlDataSetLittleArrowIncrement(Data(4011), 0.04, 0, 0.79);
    PDEControlDataSetLittleArrowValue(Data(4011), 0.5);
    // Three steps give 0.5 + 3 × 0.04 = 0.62, and the text must show no rounding remainder.
    for (int i = 0; i < 3; ++i) PDEControlDataLittleArrowStep(Data(4011), true);
    EXPECT_EQ(amount.text, "0.62");
    // Four more steps reach 0.78 and the fifth would pass the end, so the value stops at 0.79,
    // which is no whole number of steps from 0.5.
    for (int i = 0; i < 9; ++i) PDEControlDataLittleArrowStep(Data(4011), true);
    EXPECT_DOUBLE_EQ(PDEControlDataGetLittleArrowValue(Data(4011)), 0.79);
}

TEST_F(ControlDataTest, ControlsGoIntoTheTicketInTheirStoredForm) {
    PMPrintSettings ticket = PDECoreGetPrintSettingZRDictionary(session);
    PDEControlDataSetStringValue(Data(4002), Str("AB"));
    EXPECT_EQ(PDECustomSetJobTicketWithArgument(Data(4002), session), 0);
    // SetUp's WriteEntry names SecureName, and that is why its text is stored encoded: 'A' is 0x41
    // and 'B' is 0x42. StapleSet is not named there and goes in as plain text.
    EXPECT_EQ(ZRDictionaryGetValue(ticket, "SecureName"), Str("4142"));  // listed: hexadecimal
    PDEControlDataSetIntValue(Data(1016), 1, 0);
    EXPECT_EQ(UpdateTicketWithPDEControl(Data(1016), session), 0);
    EXPECT_EQ(ZRDictionaryGetValue(ticket, "StapleSet"), Str("True"));
    EXPECT_EQ(PDECustomSetJobTicketWithArgument(Data(4011), session), -1);  // no key
}

}  // namespace
