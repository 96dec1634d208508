// pde-host runs the Cover pane from a script; its job options go with the
// sample job to the filter, and Ghostscript shows the cover sheet first,
// fed from the cover's tray.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <dirent.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

// The Cover bundle goes with the real printer PPD; the trace bundle goes with its own small PPD
// and serves the tests of the host's files and options.
const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kFilter = std::string(ZR_BINARY_DIR) + "/bin/psToZRNoxPS";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kCover = std::string(ZR_PDE_BUNDLE_DIR) + "/Cover.pde";
const std::string kSample = std::string(ZR_SOURCE_DIR) + "/tests/fixtures/sample.ps";
const std::string kTrace = std::string(ZR_BINARY_DIR) + "/Platform/pde/test-bundles/Trace.pde";
const std::string kTracePpd = std::string(ZR_SOURCE_DIR) + "/Platform/pde/tests/fixtures/trace.ppd";

// The framework's trace bundle on its PPD, with every folder of the host's own.
testsupport::RunResult traceHost(const testsupport::TempDir& dir, const std::string& script,
                                 std::vector<std::string> extra = {}) {
    // After the program come strict pairs of option and value. The loop below relies on it: the
    // item behind a found option must be its value.
    std::vector<std::string> argv = {kHost,          "--ppd",         kTracePpd,
                                     "--bundle",     kTrace,          "--queue",
                                     "Office",       "--user-prefs",  dir.file("user"),
                                     "--admin-prefs", dir.file("admin"), "--custom-info",
                                     dir.file("info"), "--pde-plist", dir.file("pde"),
                                     "--customize",  dir.file("customize.plist")};
    // Takes extra two items at a time; an odd last item is ignored. With {"--queue", "..",
    // "--options", f} the first pair changes "Office" to "..", while the second finds no
    // "--options" and is appended. So a "--bundle" given here replaces the trace bundle instead of
    // joining it.
    for (size_t i = 0; i + 1 < extra.size(); i += 2) {
        auto at = std::find(argv.begin(), argv.end(), extra[i]);
        if (at != argv.end()) *(at + 1) = extra[i + 1];
        else argv.insert(argv.end(), {extra[i], extra[i + 1]});
    }
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    return testsupport::run(argv, ro);
}

// The body is pasted in without escaping, so callers must pass well-formed key and value elements.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// The dialog opened, a name typed and kept in the user settings, printed.
const char kSaveScript[] = "pane Trace\npress oOpen\nset TraceSaveConfig on\nset TraceName Ann\nenter\nprint\n";

// pde-host with a private home, so no settings file of the machine is touched.
testsupport::RunResult host(const testsupport::TempDir& dir, const std::string& script,
                            std::vector<std::string> extra = {}, const std::string& ppd = kPpd) {
    // Unlike traceHost, this one appends the extra arguments as they are: a second "--bundle"
    // comes after the Cover bundle and does not replace it.
    std::vector<std::string> argv = {kHost, "--ppd", ppd, "--bundle", kCover, "--admin-prefs", dir.file("admin")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    return testsupport::run(argv, ro);
}

// Names with a leading dot are not counted, which leaves out "." and ".." but also hidden files. A
// folder that cannot be opened gives false, so a missing spool folder fails the test instead of
// passing for an empty one.
bool emptyFolder(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    int n = 0;
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n == 0;
}

// Each stage feeds the next: the options file of pde-host becomes an argument of the filter, and
// the output of the filter becomes the input of Ghostscript. The ASSERT lines stop the test where
// a later stage would have nothing sensible to work on.
TEST(PdeHost, AFrontCoverChosenInTheCoverPaneIsPrintedFromItsTray) {
    testsupport::TempDir dir;
    std::string options = dir.file("options.txt");
    testsupport::RunResult r = host(dir,
                                    "pane Cover\n"
                                    "set FrontCoverPage on\n"
                                    "set FrontCoverOption PrintedSingle\n"
                                    "set FrontCoverTray Tray3\n"
                                    "print\n",
                                    {"--options", options});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string text = testsupport::readFile(options);
    // The blanks around a pair make it match as a whole word, so "Tray3" is not found in "Tray30".
    // The added leading blank covers the first pair of the line. The last pair is followed by a
    // newline and would not match, so do not list it here.
    for (const char* pair : {"FrontCoverPage=True", "FrontCoverOption=PrintedSingle", "FrontCoverTray=Tray3",
                             "BackCoverPage=False", "OHPInterleave=False"})
        EXPECT_NE((" " + text).find(" " + std::string(pair) + " "), std::string::npos) << pair << " in " << text;
    // Must stay ahead of pop_back, which is undefined on an empty string.
    ASSERT_FALSE(text.empty());
    text.pop_back();  // the newline

    // The filter, as CUPS runs it, with the options as the fifth argument.
    std::string spool = dir.file("spool");
    // The folder is made for this job alone and starts empty, so whatever is found in it later was
    // left by the filter.
    testsupport::run({"/bin/mkdir", spool});
    testsupport::RunOptions ro;
    ro.env["PPD"] = kPpd;
    ro.env["TMPDIR"] = spool;
    // The arguments are job id, user, title, copies, options and file. With the file named, a CUPS
    // filter reads the job from there and not from standard input.
    testsupport::RunResult f = testsupport::run({kFilter, "7", "demo", "Sample job", "1", text, kSample}, ro);
    ASSERT_EQ(f.exitCode, 0) << f.err;
    // Searching backwards from position 0 can match only at the very start, so the job header must
    // be the first bytes of the stream.
    EXPECT_EQ(f.out.rfind("\x1b%-12345X@PJL JOB\n", 0), 0u);
    EXPECT_TRUE(emptyFolder(spool)) << "the spool file is gone after the job";

    // Before the first page the cover's tray (Tray3 is media position 1); the job's own tray after it.
    size_t page1 = f.out.find("%%Page: 1 1"), page2 = f.out.find("%%Page: 2 2");
    // Both positions must be real before they are used to cut the stream; otherwise page2 - page1
    // would be a meaningless length.
    ASSERT_NE(page1, std::string::npos);
    ASSERT_NE(page2, std::string::npos);
    std::string beforeCover = f.out.substr(0, page1);
    EXPECT_NE(beforeCover.rfind("/MediaPosition 1>>setpagedevice"), std::string::npos) << beforeCover;
    // This part runs from the first page comment up to the second, so the switch back to the job's
    // tray has to come after the cover begins and before page two does.
    std::string cover = f.out.substr(page1, page2 - page1);
    EXPECT_NE(cover.find("(Page one)"), std::string::npos);
    EXPECT_NE(cover.find("/MediaPosition null>>setpagedevice"), std::string::npos) << "back to the job's tray";

    // Ghostscript: three sheets, the first one the cover, fed from tray position 1.
    std::string job = dir.file("job.prn"), prelude = dir.file("prelude.ps"), pages = dir.file("pages.txt");
    testsupport::writeFile(job, f.out);
    // The first line stands in for the printer's ZROptions resource with a procedure that drops
    // its operand, so the job runs without the printer. EndPage gets the page count and a reason
    // code; "exch pop" drops the count, and "2 ne" is false when the device is just being
    // deactivated. For reason 0 it leaves true, so the page is put out and its tray printed; for
    // reason 2 it leaves false and prints nothing.
    testsupport::writeFile(prelude,
                           "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n"
                           "<< /EndPage { exch pop 2 ne dup { (tray ) print "
                           "currentpagedevice /MediaPosition get == flush } if } bind >> setpagedevice\n");
    // The prelude is named before the job because Ghostscript runs its files in order, and both
    // the resource and EndPage must be in place when the job starts.
    testsupport::RunResult gs = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                                  "-sDEVICE=txtwrite", "-dTextFormat=3", "-sOutputFile=" + pages,
                                                  prelude, job});
    ASSERT_EQ(gs.exitCode, 0) << gs.err;
    // An exact comparison: a fourth sheet, or another message on standard output, fails as well.
    EXPECT_EQ(gs.out, "tray 1\ntray null\ntray null\n") << "one line per sheet, from its EndPage";
    std::string sheets = testsupport::readFile(pages);
    size_t one = sheets.find("Page one"), two = sheets.find("Page two"), three = sheets.find("Page three");
    // Asserting the last position is enough. A missing "Page one" or "Page two" gives npos, the
    // largest value, and so fails one of the comparisons below.
    ASSERT_NE(three, std::string::npos) << sheets;
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
}

TEST(PdeHost, SummaryAndDetailOfTheCoverPane) {
    testsupport::TempDir dir;
    // Both listings are asked for after the change and without a print, so they must show the
    // current state of the pane.
    testsupport::RunResult r = host(dir, "pane Cover\nset OHPInterleave on\nsummary\ndetail\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("== Cover (Cover:Main 1MP)\nFront Cover: Off\n    Setting: Off\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Transparency Interleave: On\n"), std::string::npos) << r.out;
    // The lines are matched as one piece, so their order, their indentation and the closing rule
    // are checked along with the words.
    EXPECT_NE(r.out.find("== Cover detail\nPaper\n    Paper Source\n        Auto Select\n    Paper Type\n"
                         "        Plain Paper\n    Paper Color\n        White\n    Pre-punched Paper\n        Off\n"
                         "    Paper Weight\n        Normal (64-90 g/m2)\n----------------\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("printed"), std::string::npos) << "no print, no job options";
}

TEST(PdeHost, ScriptErrorsAndBadBundlesEndWithStatusOne) {
    testsupport::TempDir dir;
    // For a device without a post inserter that box is greyed out.
    std::string ppd, line;
    std::ifstream in(kPpd);
    bool inPostInserter = false;
    // Copies the PPD without its groups whose names begin with PI. The opening test comes before
    // the copy and the closing test after it, so the *OpenUI and *CloseUI lines are dropped
    // together with what lies between them.
    while (std::getline(in, line)) {
        if (line.rfind("*OpenUI *PI", 0) == 0) inPostInserter = true;
        if (!inPostInserter) ppd += line + "\n";
        if (line.rfind("*CloseUI: *PI", 0) == 0) inPostInserter = false;
    }
    testsupport::writeFile(dir.file("bare.ppd"), ppd);
    testsupport::RunResult r = host(dir, "pane Cover\nset PIFrontCoverPage on\nprint\n", {}, dir.file("bare.ppd"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("script:2: control 1008 of Cover:Main 1MP is greyed out"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("FrontCoverPage="), std::string::npos) << "no job options after an error";

    // The Cover bundle before it is a good one; one bad bundle is enough to end the run.
    r = host(dir, "print\n", {"--bundle", dir.file("Nothing.pde")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Nothing.pde: no bundle there"), std::string::npos) << r.err;

    r = testsupport::run({kHost, "--frobnicate"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("unknown option --frobnicate"), std::string::npos);
}

TEST(PdeHost, HelpDocumentsTheScriptLanguage) {
    testsupport::RunResult r = testsupport::run({kHost, "--help"});
    ASSERT_EQ(r.exitCode, 0);
    for (const char* word : {"--ppd FILE", "--bundle DIR", "--options FILE", "pane NAME", "set CONTROL VALUE",
                             "press CONTROL", "alert ANSWER", "print", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(PdeHost, TheJobOptionsFileIsTheUsersOnly) {
    testsupport::TempDir dir;
    std::string options = dir.file("options.txt");
    // The file must exist beforehand with wider rights. A mode passed when a file is created has
    // no effect on an existing one, so a new file would not show whether the host narrows the
    // rights itself.
    testsupport::writeFile(options, "old");
    // Set explicitly, as the mode writeFile leaves can depend on the umask.
    ASSERT_EQ(chmod(options.c_str(), 0644), 0);
    testsupport::RunResult r = traceHost(dir, "pane Trace\nset TraceBox on\nset TraceText secret\nprint\n", {"--options", options});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(options.c_str(), &st), 0);
    // The mask removes the file type bits and keeps the nine permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(testsupport::readFile(options).find("TraceText=secret"), std::string::npos);
}

TEST(PdeHost, AnUnusableSettingsFileIsAWarningAndTheJobIsPrinted) {
    // garbage says whether a broken settings file is laid down first; named is the part of the
    // warning that tells the user which trouble it was.
    struct Case {
        const char* what;
        std::string queue;
        bool garbage;
        const char* named;
    };
    const Case cases[] = {
        {"garbage", "Office", true, "is not a property list"},
        {"a queue name that names no file", "..", false, "the queue name \"..\" cannot name a settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        std::string file = dir.file("user") + "/VELORAN 48Q-5t/Office.plist";
        if (c.garbage) {
            testsupport::run({"/bin/mkdir", "-p", dir.file("user") + "/VELORAN 48Q-5t"});
            testsupport::writeFile(file, "garbage");
        }
        std::string options = dir.file("options.txt");
        // kSaveScript switches on saving, so the host has a reason to write the settings file.
        // Without that, the check for an untouched file below would prove nothing.
        testsupport::RunResult r = traceHost(dir, kSaveScript, {"--queue", c.queue, "--options", options});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("pde-host: warning: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("cannot be read"), std::string::npos) << r.err;
        // The warning must not cost the job its values: the name typed in the dialog still arrives
        // in the options.
        EXPECT_NE(testsupport::readFile(options).find("TraceName=Ann"), std::string::npos);
        if (c.garbage) {
            EXPECT_EQ(testsupport::readFile(file), "garbage") << "a broken file is never overwritten";
        }
    }
}

TEST(PdeHost, StartingSettingsNeverCarryTheAdministratorsKeyIntoTheJob) {
    testsupport::TempDir dir;
    // The file also carries an ordinary setting. Finding that one in the output proves that the
    // file was read, so the missing key was really held back.
    testsupport::writeFile(dir.file("start.txt"), "CustomAESKeyInfo=topsecret ZRInputSlot=Manual\n");
    testsupport::RunResult r = traceHost(dir, "print\n", {"--settings", dir.file("start.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ZRInputSlot=Manual"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("CustomAESKeyInfo"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("topsecret"), std::string::npos) << r.out;
}

TEST(PdeHost, CustomInformationRulesAndEncodeListsComeFromTheFoldersGiven) {
    testsupport::TempDir dir;
    testsupport::run({"/bin/mkdir", "-p", dir.file("info"), dir.file("pde")});
    // The file is named after the printer model. Its entry gives the dialog of the trace pane the
    // type None, which the second run below relies on.
    testsupport::writeFile(dir.file("info") + "/VELORAN 48Q-5t.plist",
                           plist("<key>Trace</key><dict><key>Dialog</key><dict><key>DialogType</key>"
                                 "<string>None</string></dict></dict>"));
    testsupport::writeFile(dir.file("customize.plist"),
                           plist("<key>JobTicketEncodeType</key><array><string>TraceText</string></array>"));
    // The rule of the PDE property list: no text with manual feed.
    testsupport::writeFile(
        dir.file("pde") + "/VELORAN 48Q-5t.plist",
        plist("<key>UIConstraints</key><array><dict><key>Kind</key><integer>1026</integer>"
              "<key>Conditions</key><array><dict><key>Key</key><string>ZRInputSlot</string>"
              "<key>Value</key><string>Manual</string></dict></array>"
              "<key>Target</key><dict><key>Key</key><string>TraceText</string><key>Op</key><integer>1021</integer></dict>"
              "<key>Actions</key><array><dict><key>Action</key><integer>1032</integer></dict></array></dict></array>"));
    // With TraceText in the encode list its value is written as hexadecimal bytes: "h" is 68 and
    // "i" is 69, so "hi" becomes 6869.
    testsupport::RunResult r = traceHost(dir, "pane Trace\nset TraceBox on\nset TraceText hi\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("TraceText=6869"), std::string::npos) << "encoded: " << r.out;

    // Pressing the button is no error here, so the status stays 0 although no dialog comes up.
    r = traceHost(dir, "pane Trace\npress oOpen\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("dialog: Trace:Dialog"), std::string::npos) << "no dialog variant: " << r.out;
    r = traceHost(dir, "pane Trace\nset TraceBox on\nset ZRInputSlot Manual\nset TraceText hi\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("script:4: control 1006 of Trace:Main 1M is greyed out"), std::string::npos) << r.err;
}

TEST(PdeHost, HelpDocumentsTheFoldersAndThePictureAction) {
    testsupport::RunResult r = testsupport::run({kHost, "--help"});
    ASSERT_EQ(r.exitCode, 0);
    for (const char* word : {"--custom-info DIR", "--pde-plist DIR", "--customize FILE", "--pictures DIR",
                             "picture CONTROL FILE", "mode 0600", "warning"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// The options are read from the help text itself, so an option added there with a value in
// capitals is tested without a change here.
TEST(PdeHost, EveryOptionTheHelpListsTakesTheValueItNames) {
    testsupport::RunResult help = testsupport::run({kHost, "--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::istringstream lines(help.out);
    size_t seen = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 4, "  --") != 0) continue;
        std::istringstream entry(line);
        std::string option, value;
        entry >> option >> value;
        // A line "  --ppd FILE" gives "--ppd" and "FILE" and is tested. A second word with
        // anything but capital letters is taken as description, so that option counts as one
        // without a value and is skipped.
        if (value.empty() || value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) continue;
        ++seen;
        testsupport::RunResult r = testsupport::run({kHost, option});
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_NE(r.err.find("pde-host: " + option + " needs a value"), std::string::npos) << r.err;
    }
    // If the layout of the help changed and no line matched, the loop would pass without testing
    // anything; this catches it.
    EXPECT_GT(seen, 0u);

    EXPECT_EQ(testsupport::run({kHost, "-h"}).out, help.out);
    testsupport::RunResult r = testsupport::run({kHost, "one.script", "two.script"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("pde-host: only one script"), std::string::npos) << r.err;
}

TEST(PdeHost, ABundleBuiltOutsideTheProjectsCMakeLoads) {
    // The compile and link line of Platform/pde/README.md, on the trace bundle's source.
    testsupport::TempDir dir;
    const std::string src = ZR_SOURCE_DIR;
    const std::string bundle = dir.file("Trace.pde");
    // The bundle is put together by hand: Info.plist and Resources under Contents, the shared
    // object under Contents/Linux.
    testsupport::run({"/bin/mkdir", "-p", bundle + "/Contents/Linux"});
    testsupport::run({"/bin/cp", "-R", src + "/Platform/pde/tests/TraceBundle/bundle/Info.plist",
                      src + "/Platform/pde/tests/TraceBundle/bundle/Resources", bundle + "/Contents/"});
    const std::string framework = std::string(ZR_PDE_BUNDLE_DIR) + "/pde.framework";
    // The rpath lets the loader find the pde library in the framework folder when the host opens
    // the bundle. With --no-undefined a missing symbol fails here at the link step, with the
    // linker's message, and not later at load time.
    testsupport::RunResult cc = testsupport::run(
        {"/usr/bin/c++", "-std=c++20", "-fPIC", "-shared", "-I" + src + "/Platform/pde/include",
         "-I" + src + "/Platform/cf/include", "-I" + src + "/Platform/common/include",
         src + "/Platform/pde/tests/TraceBundle/TraceBundle.cpp", "-o", bundle + "/Contents/Linux/Trace.so",
         "-L" + framework, "-lpde", "-Wl,-rpath," + framework, "-Wl,--no-undefined"});
    ASSERT_EQ(cc.exitCode, 0) << cc.err;
    // traceHost replaces its own "--bundle" value with this one, so the pane in the script can
    // come only from the bundle just built.
    testsupport::RunResult r = traceHost(dir, "pane Trace\nset ZRInputSlot Manual\nprint\n", {"--bundle", bundle});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ZRInputSlot=Manual"), std::string::npos) << r.out;
}

TEST(PdeHost, APreviewShowsThePanesChoiceBeforeThePaneIsLeft) {
    // Two preview pictures told apart by colour, made by Ghostscript.
    testsupport::TempDir dir;
    const std::string pictures = dir.file("pictures/VELORAN 48Q-5t/Tonality");
    testsupport::run({"/bin/mkdir", "-p", pictures});
    // The first pair spells out its type so that the loop has a list type to deduce; the second
    // pair then takes the same type. Full red against 0.3 red gives the two files different
    // pixels.
    for (const auto& [file, red] : {std::pair<const char*, const char*>{"Auto.tif", "1"}, {"Auto_Mono.tif", "0.3"}}) {
        testsupport::RunResult gs = testsupport::run(
            {"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=tiff24nc", "-g16x12",
             "-sOutputFile=" + pictures + "/" + file, "-c", std::string(red) + " 0 0 setrgbcolor clippath fill showpage"});
        ASSERT_EQ(gs.exitCode, 0) << gs.err;
    }
    // The setting changes between the two picture lines and no other pane is chosen, so the second
    // picture has to follow a choice made in the pane that is still open.
    const std::string script = "pane Tonality\npicture oInfoSettingPicture " + dir.file("before.png") +
                               "\nset SelectColor Grayscale\npicture oInfoSettingPicture " + dir.file("after.png") + "\n";
    testsupport::RunResult r = testsupport::run(
        {kHost, "--ppd", kPpd, "--bundle", std::string(ZR_PDE_BUNDLE_DIR) + "/Tonality.pde", "--bundle", kCover,
         "--admin-prefs", dir.file("admin"), "--pictures", dir.file("pictures")},
        [&] {
            testsupport::RunOptions ro;
            ro.env["HOME"] = dir.path();
            ro.input = script;
            return ro;
        }());
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    const std::string before = testsupport::readFile(dir.file("before.png"));
    const std::string after = testsupport::readFile(dir.file("after.png"));
    // Both files must have content before they are compared; an empty "after" would differ from
    // "before" and look like a success.
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(after.empty());
    EXPECT_NE(after, before) << "the grayscale picture while the pane is still shown";
}

}  // namespace
