// The detail views' tray records: trays from the PPD, the device's trays
// from its installed options, the paper from the session's tray list.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "pde/JobTicket.h"
#include "pde/TrayRecords.h"

using namespace pdetest;

namespace {

// Has its own Open instead of using SessionTest, because these tests choose the PPD and need no UI
// driver.
class TrayRecords : public ::testing::Test {
protected:
    // The settings go into the setup before the print session is created. An empty ppd opens a
    // session without a PPD.
    void Open(const cf::Value& settings, const char* ppd = ZR_TRAYS_PPD) {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = ppd;
        setup.paths = PathsUnder(dir.path());
        setup.printSettings = settings;
        print = pde::CreatePrintSession(setup);
        owner = pde::CreatePluginSession(print, "Tray", dir.path());
        session = owner.get();
    }
    // Gives a printable mark for everything that is not a string, so a failed comparison shows
    // "<null>" instead of dereferencing a null pointer.
    static std::string Text(const cf::Value& v) { return v.asString() ? *v.asString() : "<null>"; }

    // Declared first and therefore destroyed last: the folder outlives the sessions that use files
    // in it.
    TempDir dir;
    std::shared_ptr<pde::PrintSession> print;
    pde::ZRSessionOwner owner;
    ZRSession session = nullptr;
};

TEST_F(TrayRecords, TraysComeFromThePPDAndTheDeviceHasOnlyTheInstalledOnes) {
    cf::MutableDictionary job;
    job.set("ZRInputSlot", Str("Tray2"));
    job.set("MediaType", Str("Thick"));
    Open(job.build());
    TrayViewInfo info;
    pde::Control popup;
    ASSERT_EQ(DetailViewTrayInit(&info, &popup, session), 0);
    ASSERT_EQ(info.trayCount, 4);
    const char* keys[] = {"Tray1", "Tray2", "Tray3", "Manual"};
    const uint8_t enabled[] = {1, 1, 0, 1};  // no tray unit: no Tray 3
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(info.trayList[i].inputSlotKey), keys[i]);
        EXPECT_EQ(info.trayList[i].enable, enabled[i]) << keys[i];
        // The job's "Thick" does not reach the tray rows; it shows up in currentTray below, which
        // follows the job's own settings.
        EXPECT_EQ(Text(info.trayList[i].mediaTypeKey), "Plain") << "the PPD default without a tray list";
        EXPECT_EQ(Text(info.trayList[i].mediaColorKey), "White");
        EXPECT_TRUE(info.trayList[i].mediaWeightKey.isNull()) << "the PPD has no weights";
    }
    ASSERT_NE(info.ppdMediaType, nullptr);
    EXPECT_EQ(info.ppdMediaType->alias, "Paper Type");
    EXPECT_EQ(info.ppdCustomPSize, nullptr);
    EXPECT_EQ(Text(info.currentTray.inputSlotKey), "Tray2");
    EXPECT_EQ(Text(info.currentTray.mediaTypeKey), "Thick");
    EXPECT_EQ(Text(info.currentTray.mediaColorKey), "White");

    // The popup leaves out the disabled Tray3, so its indexes differ from those of trayList:
    // Manual is row 3 there but item 2 here. The selected Tray2 is item 1 in both.
    ASSERT_EQ(popup.items.size(), 3u);
    EXPECT_EQ(popup.items[2].keyword, "Manual");
    EXPECT_EQ(popup.items[2].title, "Manual Feed");
    EXPECT_EQ(popup.state, 1);

    DetailViewTrayTerminate(&info);
    EXPECT_EQ(info.trayCount, 0);
    EXPECT_TRUE(info.trayList.empty());
    EXPECT_EQ(info.ppdInputSlot, nullptr);
}

TEST_F(TrayRecords, ThePaperOfEachTrayFollowsTheSessionsTrayList) {
    cf::MutableDictionary job;
    job.set("TrayUnit", Str("True"));
    Open(job.build());
    TrayViewInfo info;
    // The popup is optional; with null just the record is filled.
    ASSERT_EQ(DetailViewTrayInit(&info, nullptr, session), 0);
    EXPECT_EQ(info.trayList[2].enable, 1) << "with the unit installed";
    EXPECT_EQ(Text(info.currentTray.inputSlotKey), "Auto") << "the PPD default";

    cf::MutableDictionary tray1, tray2, list, model;
    tray1.set("MediaType", Str("OHP"));
    tray1.set("ZRMediaColor", Str("Blue"));
    tray2.set("MediaType", Str("Gone"));  // no longer a choice
    list.set("Tray1", tray1.build());
    list.set("Tray2", tray2.build());
    model.set("TrayListSetting", list.build());
    PDECoreSetModelDictionary(session, model.build());
    ASSERT_EQ(PDECustomSetJobTicketPPDDict(session, "ZRInputSlot", Str("Tray1")), 0);
    // The update reads the tray list and the chosen slot again without a new init, so "Auto" gives
    // way to "Tray1".
    ASSERT_EQ(DetailViewTrayUIUpdate(&info, session), 0);
    EXPECT_EQ(Text(info.trayList[0].mediaTypeKey), "OHP");
    EXPECT_EQ(Text(info.trayList[0].mediaColorKey), "Blue");
    EXPECT_EQ(Text(info.trayList[1].mediaTypeKey), "Plain") << "a stale keyword gives the default";
    EXPECT_EQ(Text(info.currentTray.inputSlotKey), "Tray1");

    // Rebuilt after the device lost its unit.
    ASSERT_EQ(PDECustomSetJobTicketPPDDict(session, "TrayUnit", Str("False")), 0);
    // Enabled trays follow the installed options, so the third one drops from 1 to 0. The tray
    // list in the model dictionary was not touched, so Tray1 still has "OHP".
    ASSERT_EQ(DetailViewTrayRemake(&info, nullptr, session), 0);
    EXPECT_EQ(info.trayList[2].enable, 0);
    EXPECT_EQ(Text(info.trayList[0].mediaTypeKey), "OHP");
}

TEST_F(TrayRecords, WithoutAPPDOrTraysTheRecordStaysEmpty) {
    Open(cf::Value(), "");
    TrayViewInfo info;
    pde::Control popup;
    // Without a PPD there are no trays to list: the call returns -1 and leaves both the record and
    // the popup empty.
    EXPECT_EQ(DetailViewTrayInit(&info, &popup, session), -1);
    EXPECT_EQ(info.trayCount, 0);
    EXPECT_TRUE(popup.items.empty());
    // A null record or a null session gives -1 as well, while terminating a null record simply
    // returns.
    EXPECT_EQ(DetailViewTrayInit(nullptr, &popup, session), -1);
    EXPECT_EQ(DetailViewTrayInit(&info, &popup, nullptr), -1);
    EXPECT_EQ(DetailViewTrayUIUpdate(nullptr, session), -1);
    DetailViewTrayTerminate(nullptr);
}

}  // namespace
