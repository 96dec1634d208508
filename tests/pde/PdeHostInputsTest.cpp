// pde-host fails loudly on what it cannot use, and shows the controls as the
// dialog draws them: secure fields masked, labels with their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

// These paths are put together from the ZR_ macros at build time, so the tests do not depend on
// the folder they are started in.
const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kOutput = std::string(ZR_PDE_BUNDLE_DIR) + "/Output.pde";
const std::string kTrace = std::string(ZR_BINARY_DIR) + "/Platform/pde/test-bundles/Trace.pde";
const std::string kTracePpd = std::string(ZR_SOURCE_DIR) + "/Platform/pde/tests/fixtures/trace.ppd";

// The fixed arguments come first and those of the case after them. HOME and the admin folder both
// lie in the temporary folder, so settings of the machine cannot change a result; no test here
// creates the admin folder. The script goes in as standard input.
testsupport::RunResult host(const testsupport::TempDir& dir, std::vector<std::string> args, const std::string& script) {
    std::vector<std::string> argv = {kHost, "--admin-prefs", dir.file("admin")};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    return testsupport::run(argv, ro);
}

TEST(PdeHostInputs, WhatCannotBeUsedIsAnErrorWithAMessage) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("garbage.ppd"), "this is no PPD\n");
    testsupport::run({"/bin/mkdir", dir.file("folder")});
    // message is looked for as a part of the error output, so a case may give the full sentence or
    // just its telling end, as "it is a folder" does.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script;
        std::string message;
    };
    // The script folder is passed as a bare last argument, with the input left empty; the other
    // cases send their script as input. The prefix "script:1:" counts script lines from one:
    // preset stands on the first line there.
    const Case cases[] = {
        {"a missing PPD", {"--ppd", dir.file("none.ppd"), "--bundle", kTrace}, "print\n",
         "the PPD " + dir.file("none.ppd") + " cannot be used: No such file or directory"},
        {"a PPD that is none", {"--ppd", dir.file("garbage.ppd"), "--bundle", kTrace}, "print\n",
         "the PPD " + dir.file("garbage.ppd") + " cannot be used: not a PPD"},
        {"a folder as the PPD", {"--ppd", dir.file("folder"), "--bundle", kTrace}, "print\n", "it is a folder"},
        {"a folder as the script", {"--ppd", kTracePpd, "--bundle", kTrace, dir.file("folder")}, "",
         "cannot read the script " + dir.file("folder") + ": it is a folder"},
        {"a folder as the preset", {"--ppd", kTracePpd, "--bundle", kTrace}, "preset " + dir.file("folder") + "\nprint\n",
         "script:1: cannot read the preset " + dir.file("folder") + ": it is a folder"},
        {"a missing preset", {"--ppd", kTracePpd, "--bundle", kTrace}, "preset " + dir.file("none.txt") + "\nprint\n",
         "cannot read the preset " + dir.file("none.txt") + ": No such file or directory"},
        {"a folder as the starting settings", {"--ppd", kTracePpd, "--bundle", kTrace, "--settings", dir.file("folder")},
         "print\n", "cannot read the settings " + dir.file("folder") + ": it is a folder"},
    };
    // The cases share one folder but each starts its own process, so a failure leaves no state
    // behind for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RunResult r = host(dir, c.args, c.script);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("pde-host: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("printed"), std::string::npos) << "no job options: " << r.out;
    }
}

TEST(PdeHostInputs, ShowMasksSecureFieldsAndPrintsWhatLabelsSay) {
    testsupport::TempDir dir;
    testsupport::RunResult r = host(dir, {"--ppd", kPpd, "--bundle", kOutput},
                                    "pane Output\n"
                                    "set OutputMethod Secure\n"
                                    "type SecureName ann\n"
                                    "type SecureKey 4711\n"
                                    "set SecureSaveConfig on\n"
                                    "show\n"
                                    "escape\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The search covers the whole output, not just the line of SecureKey, so an echo of the typed
    // key in another place fails too.
    EXPECT_EQ(r.out.find("4711"), std::string::npos) << "no secret in clear: " << r.out;
    // This text has no newline at its end, so a mask longer than four stars would also match; the
    // name below is pinned up to its line end.
    EXPECT_NE(r.out.find("eutx SecureKey = ****"), std::string::npos) << "drawn masked: " << r.out;
    EXPECT_NE(r.out.find("eutx SecureName = ann\n"), std::string::npos) << "an identifier stays readable: " << r.out;
    EXPECT_NE(r.out.find("stxt = The job is held at the printer until you enter this ID and password there.\n"),
              std::string::npos)
        << "a label shows its text: " << r.out;
}

}  // namespace
