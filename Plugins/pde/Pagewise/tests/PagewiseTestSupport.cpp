/*
 * Builds stored lists as property-list values and runs the fixture that feeds them to the pagewise
 * code. A test calls Open first, since it sets the session and context block that LoadAll uses.
 * WriteUser and ReadUser go through the same paths, product and queue, so a test can store a
 * dictionary, load it and read back the result.
 */
#include "PagewiseTestSupport.h"

#include "pagewise/ListStore.h"
#include "pde/SettingsFiles.h"
#include "zr_paths.h"

namespace pwtest {

cf::Value Str(const std::string& s) { return cf::Value::string(s); }

cf::Value Strings(const std::vector<std::string>& items) {
    cf::MutableArray a;
    for (const std::string& s : items) a.append(Str(s));
    return a.build();
}

// Turns rows into parallel arrays, where index i in each array belongs to row i. Rows with pages
// "1" and "2" give PP-PageNumber ["1", "2"]. No rows give empty arrays, not absent keys.
cf::Value StoredList(const std::string& name, const std::vector<StoredRow>& rows) {
    std::vector<std::string> page, type, source, staple, finish, punch;
    for (const StoredRow& r : rows) {
        page.push_back(r.page);
        type.push_back(r.printType);
        source.push_back(r.paperSource);
        staple.push_back(r.staple);
        finish.push_back(r.finish);
        punch.push_back(r.punch);
    }
    cf::MutableDictionary d;
    // An empty name leaves the key out, giving an unnamed list.
    if (!name.empty()) d.set("PP-Name", Str(name));
    d.set("PP-PageNumber", Strings(page));
    d.set("PP-PrintType", Strings(type));
    // The same column fills both keys of a pair, so a test can't give them different contents
    // through StoredRow.
    d.set("PP-PrintTypeValue", Strings(type));
    d.set("PP-InputSlot", Strings(source));
    d.set("PP-InputSlotValue", Strings(source));
    d.set("PP-StapleSet", Strings(staple));
    d.set("PP-StapleValue", Strings(staple));
    d.set("PP-FinishStapling", Strings(finish));
    d.set("PP-FinishStaplingValue", Strings(finish));
    d.set("PP-PunchSet", Strings(punch));
    d.set("PP-PunchValue", Strings(punch));
    return d.build();
}

void PagewiseTest::Open(const cf::Value& printSettings, const cf::Value& section) {
    // Written before the session is created, so the section is already on disk by then.
    if (!section.isNull())
        pdetest::WritePlist(paths.customInfoDir + "/VELORAN 48Q-5t.plist", cf::Value::dictionary({{"Pagewise", section}}));
    pde::PrintSessionSetup setup;
    setup.queueName = "Office";
    setup.ppdPath = ZR_PPD_DIR "/VELORAN-48Q-5t.ppd";
    setup.paths = paths;
    setup.driver = &driver;
    setup.printSettings = printSettings;
    print = pde::CreatePrintSession(setup);
    owner = pde::CreatePluginSession(print, "Pagewise", ZR_SOURCE_DIR "/Plugins/pde/Pagewise/bundle/Resources");
    // Borrowed pointer: owner must outlive its use.
    session = owner.get();
    ctx = _PagewisePluginContextBlock();
    PagewiseContextInitialize(&ctx, session);
}

void PagewiseTest::WriteUser(const cf::Value& dictionary) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(pde::WriteUserPList(paths, product, queue, dictionary), 0);
}

cf::Value PagewiseTest::ReadUser() const { return pde::ReadUserPList(paths, product, queue); }

std::string PagewiseTest::UserPath() const {
    cf::Value p = pde::UserPListPath(paths, product, queue);
    // A path value that isn't a string becomes an empty string.
    return p.asString() ? *p.asString() : std::string();
}

int PagewiseTest::LoadAll() {
    ZRSettingsOwner user = CreateUserPlistZRDictionaryArgument(session);
    cf::Value selected;
    // Only this call's result is returned; the selection it fills in is dropped.
    int n = MyMainBrowserLoadDataArgument(&selected, &ctx, user.get());
    MyListEditBrowserLoadDataAllArgument(&ctx, user.get());
    return n;
}

}  // namespace pwtest
