// A session of the queue "Office" on the driver's PPD with the bundle's
// string tables, and a context block over it, for the store, rule and
// writer tests.
#pragma once

#include <gtest/gtest.h>

#include "pagewise/PagewiseContext.h"
#include "TestSupport.h"

namespace pwtest {

cf::Value Str(const std::string& s);
cf::Value Strings(const std::vector<std::string>& items);

// A stored list: name and rows of {page, print type, paper source, staple, finish stapling, punch} values.
struct StoredRow {
    std::string page, printType, paperSource, staple, finish, punch;
};
cf::Value StoredList(const std::string& name, const std::vector<StoredRow>& rows);

class PagewiseTest : public ::testing::Test {
protected:
    // Opens the session; the custom-info section "Pagewise" when given.
    void Open(const cf::Value& printSettings = cf::Value(), const cf::Value& section = cf::Value());
    void WriteUser(const cf::Value& dictionary);
    cf::Value ReadUser() const;
    std::string UserPath() const;
    // Loads the file as the pane does.
    int LoadAll();

    pdetest::TempDir dir;
    pde::Paths paths = pdetest::PathsUnder(dir.path());
    pdetest::ScriptedDriver driver;
    std::shared_ptr<pde::PrintSession> print;
    pde::ZRSessionOwner owner;
    ZRSession session = nullptr;
    _PagewisePluginContextBlock ctx;
    const cf::Value product = cf::Value::string("VELORAN 48Q-5t");
    const cf::Value queue = cf::Value::string("Office");
};

}  // namespace pwtest
