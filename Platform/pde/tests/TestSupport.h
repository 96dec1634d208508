// Shared helpers of the framework's tests: private folders, the test PPD,
// sessions over them and a UI driver with scripted answers.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cf/Value.h"
#include "pde/Session.h"
#include "testsupport/Process.h"

namespace pdetest {

// A private folder, removed with everything in it.
using TempDir = testsupport::TempDir;

void WriteTextFile(const std::string& path, const std::string& text);
void WritePlist(const std::string& path, const cf::Value& value);
std::string ReadTextFile(const std::string& path);

// Framework paths inside a folder.
pde::Paths PathsUnder(const std::string& dir);

std::string TestPPDPath();
cf::Value Strings(const std::vector<std::string>& items);  // an array of strings

// Answers alerts from a queue of button indexes; an empty queue gives no answer.
class ScriptedDriver : public pde::UiDriver {
public:
    std::deque<int> answers;
    int answerAlert(const pde::AlertRequest&) override;
};

// A session of the queue "Office" on the test PPD, with files under a private folder.
class SessionTest : public ::testing::Test {
protected:
    // The filter customisation file the session reads its encode lists from.
    void WriteEntry(const std::vector<std::string>& encoded, const std::vector<std::string>& aes = {});
    // (Re)opens the session; earlier handles become invalid.
    void Open(const cf::Value& printSettings = cf::Value());
    // The product's string tables: language folder -> table -> {key: text}.
    void WriteStrings(const std::string& language, const std::string& table, const cf::Value& texts);
    std::string resourcesDir() const { return dir.path() + "/Resources"; }
    // Turns the administrator's custom key on or off in AdminPList.
    void SetCustomKey(const char* keyText);

    TempDir dir;
    pde::Paths paths = PathsUnder(dir.path());
    ScriptedDriver driver;
    std::shared_ptr<pde::PrintSession> print;
    pde::ZRSessionOwner owner;
    ZRSession session = nullptr;
    const cf::Value product = cf::Value::string("VELORAN 48Q-5t");
    const cf::Value queue = cf::Value::string("Office");
};

cf::Value Str(const char* s);

}  // namespace pdetest
