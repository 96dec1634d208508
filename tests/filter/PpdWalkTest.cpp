// Every choice of the shipped PPD against the device stream: each option
// either reaches the job the device receives (through a rule of the
// filter's customisation file or through its PPD code) or stands in the
// table of dialog-only options in Resources/README.md. Each job runs through
// pstops and the filter, as the queue's filter chain runs them.
#include <gtest/gtest.h>

#include <cups/ppd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FilterRun.h"
#include "cf/PropertyList.h"
#include "testsupport/Process.h"

namespace {

// Turns each choice that is not its option's default into a pair of option texts, one with the
// choice and one with the default, and compares the two device streams after dropping PostScript
// comment lines. The README table decides whether a pair must differ or must be equal. The
// distinct texts of a test run first, on a few threads, and the comparisons then look the results
// up by text. Options in the table are also checked without running a job, against the names the
// rules read and the code in the PPD.
const std::string kReadme = std::string(ZR_SOURCE_DIR) + "/Resources/README.md";
const std::string kRules = std::string(ZR_SOURCE_DIR) + "/Resources/Plist/FilterCustomize.plist";

// What a choice needs besides itself to take effect: the switch that turns
// its feature on, or the values its rule sends. Applied to the choice's job
// and to its default's alike.
const std::map<std::string, std::string> kEnabledBy = {
    {"OutputMethod", "SecureName=4A6F SecureKey=31323334 BoxNumber=3132"},
    {"NameServerPublic",
     "NameServerUserName=75 NameServerPassword=70 NameServerName=73 NameServerProjectCode=63 "
     "NameServerProjectPassword=71"},
    {"ZRAuthentication", "UserName=75 UserKey=6B"},
    {"ZRSection", "SectionName=73 SectionKey=6B"},
    {"UserType", "ZRAuthentication=True UserName=75 UserKey=6B"},
    {"CertServerType", "CertServerNum=Server2"},
    {"CertServerNum", "CertServerType=LDAP"},
    {"SendEMail", "EmailAddress=6140622E6A70"},
    {"JobNameType", "JobName=6A"},
    {"CarbonCopySet", "CarbonCopyTrayPJL=TRAY2"},
    {"CarbonCopyOrder", "CarbonCopySet=True CarbonCopyTrayPJL=TRAY2"},
    {"Binding", "ZRDuplex=Double"},
    {"ZRBorderLine", "Combination=2x2"},
    {"ImageShift", "FrontUDValue_2=-20 FrontLRValue_2=10 BackUDValue_2=-20 BackLRValue_2=-10"},
    {"ShiftSettings",
     "ImageShift=True FrontUDValue_2=-20 FrontLRValue_2=10 BackUDValue_2=-20 BackLRValue_2=-10"},
    {"Chapter", "PageNumber=2"},
    {"StapleOption", "StapleSet=True"},
    {"PunchOption", "PunchSet=True"},
    {"FDPage", "Fold=HalfFold"},
    {"FrontCoverPage", "FrontCoverOption=BlankPrinter"},
    {"FrontCoverOption", "FrontCoverPage=True"},
    {"FrontCoverTray", "FrontCoverPage=True FrontCoverOption=PrintedSingle"},
    {"BackCoverPage", "BackCoverOption=BlankPrinter"},
    {"BackCoverOption", "BackCoverPage=True"},
    {"BackCoverTray", "BackCoverPage=True BackCoverOption=PrintedSingle"},
    {"OHPInterleave", "OHPInterOption=BlankPrinter"},
    {"OHPInterOption", "OHPInterleave=True"},
    {"OHPOpTray", "OHPInterleave=True OHPInterOption=BlankPrinter"},
    {"PIFrontCoverTray", "PIFrontCoverPage=True"},
    {"PIBackCoverTray", "PIBackCoverPage=True"},
    {"SimGrayTreatment", "SimulationProfile=SWOP"},
    {"SimMatchPaperColor", "SimulationProfile=SWOP"},
};

// Job keys that are no PPD option but carry a choice of the dialog: the
// driver profile chosen in a profile pop-up of the quality sheets.
struct JobKeyChoice {
    std::string key, value, defaultValue, enabledBy;
};
// For TextSourceProfile the pair is "TextSourceProfile_2=user.icc TextSourceProfile_MIB=True" and
// the same text with False, so the profile's name is present on both sides and only the _MIB key
// differs.
std::vector<JobKeyChoice> driverProfileChoices() {
    std::vector<JobKeyChoice> rows;
    for (const char* key : {"TextSourceProfile", "TextDestinationProfile", "PhotoSourceProfile",
                            "PhotoDestinationProfile", "GraphicSourceProfile", "GraphicDestinationProfile",
                            "SimulationProfile"})
        rows.push_back({std::string(key) + "_MIB", "True", "False", std::string(key) + "_2=user.icc"});
    return rows;
}

// One job of the walk: its options, and the options of the job it is held against.
struct Case {
    // The name serves the messages only; options and baseline are also the keys under which the
    // results are found.
    std::string name, options, baseline;
};

struct PpdOption {
    std::string key, defaultChoice;
    std::vector<std::pair<std::string, std::string>> choices;  // name, PostScript code
};

// Copies every string, because the PPD and all that its pointers reach are freed when the function
// returns. A file that can't be opened gives an empty list, which SetUp turns into a failure.
std::vector<PpdOption> ppdOptions(const std::string& path) {
    std::vector<PpdOption> options;
    std::unique_ptr<ppd_file_t, void (*)(ppd_file_t*)> ppd(ppdOpenFile(path.c_str()), ppdClose);
    if (!ppd) return options;
    for (ppd_option_t* o = ppdFirstOption(ppd.get()); o; o = ppdNextOption(ppd.get())) {
        PpdOption option{o->keyword, o->defchoice, {}};
        // A choice's code may be a null pointer, from which no std::string may be built; it is
        // stored as empty text.
        for (int i = 0; i < o->num_choices; ++i)
            option.choices.emplace_back(o->choices[i].choice, o->choices[i].code ? o->choices[i].code : "");
        options.push_back(option);
    }
    return options;
}

// The keys of the dialog-only table: every key in backticks in the first
// column of the rows under its heading; "PP-*" stands for every key so named.
std::vector<std::string> dialogOnlyKeys() {
    std::istringstream in(testsupport::readFile(kReadme));
    std::vector<std::string> keys;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        // Any other heading of this level ends the section. A "### " heading does not match, as
        // its third character is no blank, and so leaves the section open.
        if (line.rfind("## ", 0) == 0) inSection = line == "## Dialog-only options";
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        // The text between the first two bars: the row "| `A`, `B` | text" has its second bar at
        // 11, so ten characters from 1 are taken, " `A`, `B` ".
        std::string cell = line.substr(1, line.find('|', 1) - 1);
        // Backticks are taken in pairs. In that cell the first pair is at 1 and 3; open then moves
        // to 3, so the next search starts at 4 and finds 6, the start of B. A backtick without a
        // partner ends the row.
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            keys.push_back(cell.substr(open + 1, close - open - 1));
            open = close;
        }
    }
    return keys;
}

// A star counts only at the end of the pattern: "PP-*" is cut to "PP-" and compared with the start
// of the key. The test for an empty pattern has to come first, since back() needs a character.
bool matches(const std::string& pattern, const std::string& key) {
    if (!pattern.empty() && pattern.back() == '*') return key.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return pattern == key;
}
bool isDialogOnly(const std::vector<std::string>& table, const std::string& key) {
    return std::any_of(table.begin(), table.end(), [&](const std::string& p) { return matches(p, key); });
}

// Every option name a rule of the customisation file reads: the rules' own
// options, their arguments, the options their complex items test and the PPD
// keywords whose code they replace.
std::set<std::string> namesTheRulesRead() {
    // Walks the list by group, then by option, then through the rule's syntax items and their
    // complex items. If the groups are no dictionary the set stays empty, and an empty set would
    // make every "no rule reads it" check pass; the caller therefore asserts a name that must be
    // in it.
    std::set<std::string> names;
    cf::Value groups = cf::readPropertyList(kRules).get("PDL_Compornents");
    auto addArguments = [&](const cf::Value& item) {
        for (size_t i = 0; i < item.get("Argument").count(); ++i) names.insert(item.get("Argument").at(i).text());
    };
    if (!groups.asDictionary()) return names;
    for (const auto& [group, rules] : *groups.asDictionary()) {
        if (!rules.asDictionary()) continue;
        for (const auto& [option, rule] : *rules.asDictionary()) {
            names.insert(option);
            if (!rule.get("PS_DSC").text().empty()) names.insert(rule.get("PS_DSC").text());
            cf::Value syntax = rule.get("Syntax");
            for (size_t i = 0; i < syntax.count(); ++i) {
                addArguments(syntax.at(i));
                cf::Value complex = syntax.at(i).get("Complex");
                for (size_t j = 0; j < complex.count(); ++j) {
                    names.insert(complex.at(j).get("Item").text());
                    addArguments(complex.at(j));
                }
            }
        }
    }
    return names;
}

// Adds the blank only between two non-empty texts, so an option without a switch yields just
// "key=choice".
std::string joined(const std::string& a, const std::string& b) { return a.empty() ? b : b.empty() ? a : a + " " + b; }

// pstops, then the filter on its output, both with the job's options.
testsupport::RunResult runChain(const std::string& options, const std::string& job) {
    // Each call has a folder of its own, because several workers run chains at the same time. If
    // pstops fails, its result is returned as it is, so the caller sees that exit code and
    // message.
    testsupport::TempDir dir;
    testsupport::RunResult ps = filterrun::runPstops(options, job, dir.path());
    if (ps.exitCode != 0) return ps;
    return filterrun::runFilter(options, ps.out, dir.path());
}

// Runs every distinct option text once, a few jobs at a time.
std::map<std::string, testsupport::RunResult> runAll(const std::set<std::string>& optionTexts,
                                                     const std::string& job) {
    std::vector<std::string> texts(optionTexts.begin(), optionTexts.end());
    // Sized before the threads start and never resized: each worker writes only the elements whose
    // index it drew, so no lock is needed. The map, which could not be filled that way, is built
    // after the join.
    std::vector<testsupport::RunResult> results(texts.size());
    // The increment is atomic, so no two workers draw the same index. A worker stops when it draws
    // one past the end.
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0 when the number is not known; the clamp then still gives
    // one worker.
    unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (size_t i = next++; i < texts.size(); i = next++) results[i] = runChain(texts[i], job);
        });
    for (auto& t : pool) t.join();
    std::map<std::string, testsupport::RunResult> byText;
    for (size_t i = 0; i < texts.size(); ++i) byText[texts[i]] = results[i];
    return byText;
}

// What the device acts on: the stream without PostScript comments. pstops
// labels every option of the PPD with an empty feature block, which tells
// the device nothing.
std::string effective(const std::string& stream) {
    // PJL lines don't start with a percent sign and are kept. A last line without a newline gains
    // one, in both streams of a pair alike.
    std::istringstream in(stream);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '%') kept += line + "\n";
    return kept;
}

// Returns empty text for equal streams. Comparing moreA with moreB is needed when one stream
// merely has an extra empty line: both strings are then empty, but only one was read.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream ia(a), ib(b);
    for (;;) {
        std::string la, lb;
        bool moreA = static_cast<bool>(std::getline(ia, la)), moreB = static_cast<bool>(std::getline(ib, lb));
        if (!moreA && !moreB) return "";
        if (la != lb || moreA != moreB)
            return "\"" + (moreA ? la : "(end)") + "\" against the default's \"" + (moreB ? lb : "(end)") + "\"";
    }
}

void expectDifferentStreams(const std::vector<Case>& cases, bool different) {
    // The choices of one option share their baseline, and the set runs it once: an option with
    // four choices makes three cases but only four runs.
    std::set<std::string> texts;
    for (const Case& c : cases) texts.insert(c.options), texts.insert(c.baseline);
    auto results = runAll(texts, filterrun::fixture("sample.ps"));
    for (const Case& c : cases) {
        const auto& job = results[c.options];
        const auto& base = results[c.baseline];
        // A failed chain ends the whole comparison, as its output would prove nothing about the
        // choice.
        ASSERT_EQ(job.exitCode, 0) << c.name << ": " << job.err;
        ASSERT_EQ(base.exitCode, 0) << c.name << " (default): " << base.err;
        std::string jobStream = effective(job.out), baseStream = effective(base.out);
        // The comparison is made inside EXPECT_TRUE, so a failure prints the short message and not
        // two whole streams.
        if (different) {
            EXPECT_TRUE(jobStream != baseStream) << c.options << ": the device stream is the default's";
        } else {
            EXPECT_TRUE(jobStream == baseStream) << c.name << " is dialog-only but changes the device stream: "
                                             << firstDifference(jobStream, baseStream);
        }
    }
}

class PpdWalk : public ::testing::Test {
protected:
    // Runs before each test. A fatal failure here skips the test body, whose loops would otherwise
    // find nothing to check and pass.
    void SetUp() override {
        options = ppdOptions(filterrun::kPpd);
        ASSERT_FALSE(options.empty()) << filterrun::kPpd;
        dialogOnly = dialogOnlyKeys();
        ASSERT_FALSE(dialogOnly.empty()) << "no dialog-only table in " << kReadme;
    }
    // The default choice is left out, being the baseline itself. For Binding, a choice X gives
    // "ZRDuplex=Double Binding=X" against "ZRDuplex=Double Binding=" with the default, so the
    // switch can't be what makes the streams differ.
    std::vector<Case> choiceCases(bool wantDialogOnly) const {
        std::vector<Case> cases;
        for (const PpdOption& o : options) {
            if (isDialogOnly(dialogOnly, o.key) != wantDialogOnly) continue;
            auto enabling = kEnabledBy.find(o.key);
            std::string extra = enabling == kEnabledBy.end() ? "" : enabling->second;
            for (const auto& [choice, code] : o.choices)
                if (choice != o.defaultChoice)
                    cases.push_back({o.key + "=" + choice, joined(extra, o.key + "=" + choice),
                                     joined(extra, o.key + "=" + o.defaultChoice)});
        }
        return cases;
    }
    std::vector<PpdOption> options;
    std::vector<std::string> dialogOnly;
};

}  // namespace

TEST_F(PpdWalk, EveryChoiceWithItsSwitchChangesTheDeviceStream) {
    for (const auto& [key, enabling] : kEnabledBy)
        EXPECT_TRUE(std::any_of(options.begin(), options.end(), [&](const PpdOption& o) { return o.key == key; }))
            << key << " has a switch in the walk but the PPD has no such option";
    std::vector<Case> cases = choiceCases(false);
    // These keys are not in the PPD, so choiceCases can't produce them.
    for (const JobKeyChoice& k : driverProfileChoices())
        cases.push_back({k.key + "=" + k.value, joined(k.enabledBy, k.key + "=" + k.value),
                         joined(k.enabledBy, k.key + "=" + k.defaultValue)});
    // Guards against a PPD that was read only in part, with which the walk would pass on a handful
    // of cases.
    ASSERT_GT(cases.size(), 100u);
    expectDifferentStreams(cases, true);
}

TEST_F(PpdWalk, DialogOnlyOptionsAreReadByNoRuleAndLeaveTheStreamAlone) {
    std::set<std::string> read = namesTheRulesRead();
    // Shows that the rules were really read before their silence about an option is taken as
    // proof.
    ASSERT_TRUE(read.count("ZRInputSlot")) << kRules;
    for (const std::string& key : dialogOnly) {
        EXPECT_TRUE(std::any_of(options.begin(), options.end(), [&](const PpdOption& o) { return matches(key, o.key); }))
            << key << " stands in the dialog-only table but the PPD has no such option";
    }
    // An option's PPD code would reach the stream through pstops without any rule, so both ways
    // are ruled out here before the jobs are run.
    for (const PpdOption& o : options)
        if (isDialogOnly(dialogOnly, o.key)) {
            EXPECT_EQ(read.count(o.key), 0u) << o.key << " is dialog-only but a rule reads it";
            for (const auto& [choice, code] : o.choices) {
                EXPECT_EQ(code, "") << o.key << " " << choice << " has PPD code";
            }
        }
    expectDifferentStreams(choiceCases(true), false);
}

TEST(PpdWalkImageShift, PrinterSettingsSendNoDriverAmounts) {
    const std::string amounts = "ImageShift=True FrontUDValue_2=-20 FrontLRValue_2=10 BackUDValue_2=-20 BackLRValue_2=-10";
    auto results = runAll({amounts + " ShiftSettings=Printer", amounts + " ShiftSettings=Driver"},
                          filterrun::fixture("sample.ps"));
    // The text must match the one given to runAll exactly; operator[] would otherwise add an empty
    // result.
    const std::string& printer = results[amounts + " ShiftSettings=Printer"].out;
    const std::string& driver = results[amounts + " ShiftSettings=Driver"].out;
    EXPECT_NE(printer.find("@PJL SET IMAGESHIFT = ON\n"), std::string::npos) << printer.substr(0, 400);
    // The short names also catch FRONTSHIFTUD and FRONTSHIFTLR, but not IMAGESHIFT, which must be
    // there.
    EXPECT_EQ(printer.find("SHIFTUD"), std::string::npos) << printer.substr(0, 400);
    EXPECT_EQ(printer.find("SHIFTLR"), std::string::npos) << printer.substr(0, 400);
    // The same amounts do arrive with the Driver setting, so their absence above is due to
    // ShiftSettings.
    EXPECT_NE(driver.find("@PJL SET FRONTSHIFTUD = -20\n@PJL SET FRONTSHIFTLR = 10\n"), std::string::npos)
        << driver.substr(0, 400);
}
