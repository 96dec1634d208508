// A job as any Linux application prints it: through a private cupsd whose
// queue has its defaults set with lpadmin, with the standard job attributes
// (sides, print-color-mode) instead of the driver's options. The device
// stream is read back: its PJL header, and with Ghostscript what each
// sheet's page device was asked for.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "FilterRun.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

using cupsdharness::PrivateScheduler;

// Records the Duplex, Tumble and ProcessColorModel the job asks the page
// device for (Ghostscript's devices here keep none of them) and prints them
// at the end of every sheet: "true false /DeviceGray".
const char kPrelude[] =
    "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n"
    "true setglobal globaldict /ZRasked << /Duplex false /Tumble false /ProcessColorModel /none >> put false setglobal\n"
    "<< /EndPage { exch pop dup 2 ne { globaldict /ZRasked get dup /Duplex get ==only ( ) print\n"
    "  dup /Tumble get ==only ( ) print /ProcessColorModel get ==only (\\n) print flush } if 2 ne } bind >> setpagedevice\n"
    "/setpagedevice { dup { 1 index dup /Duplex eq exch dup /Tumble eq exch /ProcessColorModel eq or or\n"
    "  { globaldict /ZRasked get 3 1 roll put } { pop pop } ifelse } forall\n"
    "  //systemdict /setpagedevice get exec } bind def\n";

std::string pjlHeader(const std::string& stream) { return stream.substr(0, stream.find("@PJL ENTER LANGUAGE")); }

// The scheduler's log lines about jobs.
std::string jobLines(const std::string& log) {
    std::istringstream in(log);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("] [Job ") != std::string::npos) out += line + "\n";
    return out;
}

class CupsdJobOptions : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(scheduler.start(&why)) << why;
    }
    void addQueue(const std::string& queue, const std::vector<std::string>& defaults = {}) {
        std::string why;
        ASSERT_TRUE(scheduler.addQueue(queue, &why)) << why;
        if (defaults.empty()) return;
        std::vector<std::string> args = {"-p", queue};
        for (const std::string& d : defaults) args.insert(args.end(), {"-o", d});
        testsupport::RunResult r = scheduler.client("/usr/sbin/lpadmin", args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // The device stream of the sample job printed on the queue.
    std::string print(const std::string& queue, const std::vector<std::string>& options, const std::string& title = "") {
        std::string id = scheduler.print(queue, options, filterrun::fixturePath("sample.ps"), title);
        EXPECT_NE(id, "") << jobLines(scheduler.errorLog());
        return testsupport::readFile(scheduler.file(queue + ".prn"));
    }
    // "Duplex Tumble ProcessColorModel" of each sheet, one line each.
    std::string sheets(const std::string& stream) {
        const std::string job = scheduler.file("read.prn"), prelude = scheduler.file("asked.ps");
        testsupport::writeFile(job, stream);
        testsupport::writeFile(prelude, kPrelude);
        testsupport::RunResult gs = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                                      "-sDEVICE=txtwrite", "-sOutputFile=/dev/null", prelude, job});
        EXPECT_EQ(gs.exitCode, 0) << gs.err << gs.out;
        return gs.out;
    }
    static std::string times3(const std::string& line) { return line + "\n" + line + "\n" + line + "\n"; }

    PrivateScheduler scheduler;
};

}  // namespace

TEST_F(CupsdJobOptions, TheQueuesDefaultsFromLpadminReachTheDevice) {
    addQueue("defaults", {"JobNameType=Auto", "StapleSet=True", "SelectColor=Grayscale", "ZRDuplex=Double"});
    const std::string stream = print("defaults", {}, "Quarterly report");
    const std::string header = pjlHeader(stream);
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    for (const std::string& line :
         {std::string("@PJL SET JOBNAME = \"Quarterly report\"\n"), "@PJL SET USERNAME = \"" + std::string(pw->pw_name) + "\"\n",
          std::string("@PJL SET STAPLE = TopLeft\n"), std::string("@PJL SET COLORMODE = GRAYSCALE\n"),
          std::string("@PJL SET HOLD = OFF\n")})
        EXPECT_NE(header.find(line), std::string::npos) << line << header;
    EXPECT_EQ(sheets(stream), times3("true false /DeviceGray"));
}

TEST_F(CupsdJobOptions, StandardJobAttributesPrintTwoSidedAndGrey) {
    addQueue("ipp");
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string colourLine;
        std::string sheet;
    } cases[] = {
        {"the queue as shipped", {}, "@PJL SET COLORMODE = AUTO\n", "false false /DeviceCMYK"},
        {"long edge, monochrome", {"sides=two-sided-long-edge", "print-color-mode=monochrome"},
         "@PJL SET COLORMODE = GRAYSCALE\n", "true false /DeviceGray"},
        {"short edge", {"sides=two-sided-short-edge"}, "@PJL SET COLORMODE = AUTO\n", "true true /DeviceCMYK"},
        {"the driver's options win",
         {"sides=two-sided-long-edge", "ZRDuplex=Single", "print-color-mode=monochrome", "SelectColor=Color"},
         "@PJL SET COLORMODE = COLOR\n", "false false /DeviceCMYK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stream = print("ipp", c.options);
        EXPECT_NE(pjlHeader(stream).find(c.colourLine), std::string::npos) << pjlHeader(stream);
        EXPECT_EQ(sheets(stream), times3(c.sheet));
    }
}

// libcups names the PPD's choice "Custom" "_Custom": the dialog's pop-up
// writes that, lp users write the PPD's word.
TEST_F(CupsdJobOptions, TheCustomOriginalTypeReachesTheDevice) {
    addQueue("custom");
    testsupport::TempDir home;
    testsupport::RunOptions ro;
    ro.env["HOME"] = home.path();
    ro.input = "pane Tonality\nset OriginalImageType Custom\nprint\n";
    testsupport::RunResult host = testsupport::run(
        {std::string(ZR_BINARY_DIR) + "/bin/pde-host", "--ppd", filterrun::kPpd, "--bundle",
         std::string(ZR_PDE_BUNDLE_DIR) + "/Tonality.pde", "--queue", "Office", "--admin-prefs", home.file("admin"),
         "--options", home.file("options")},
        ro);
    ASSERT_EQ(host.exitCode, 0) << host.err;
    std::istringstream written(testsupport::readFile(home.file("options")));
    std::vector<std::string> dialog;
    for (std::string o; written >> o;) dialog.push_back(o);
    EXPECT_NE(std::find(dialog.begin(), dialog.end(), "OriginalImageType=_Custom"), dialog.end());

    for (const auto& options : {dialog, std::vector<std::string>{"OriginalImageType=Custom"}}) {
        const std::string stream = print("custom", options);
        EXPECT_NE(pjlHeader(stream).find("@PJL SET ORIGINALTYPE = CUSTOM\n"), std::string::npos) << pjlHeader(stream);
    }
}

TEST_F(CupsdJobOptions, ASecureJobWithoutItsIdFailsAndLeavesNoSpoolFile) {
    addQueue("secure");
    const std::vector<std::string> before = filterrun::filesIn(scheduler.file("spool/tmp"));
    // A booklet, so that the job would have gone through a spool file.
    const std::string id =
        scheduler.submit("secure", {"OutputMethod=Secure", "SecureKey=31323334", "ZRDuplex=BookletR"},
                         filterrun::fixturePath("sample.ps"));
    ASSERT_NE(id, "");
    // The scheduler stops a job whose filter fails.
    const std::string job = "[Job " + id.substr(id.rfind('-') + 1) + "] ";
    std::string log;
    for (int i = 0; i < 600 && log.find(job + "Job stopped due to filter errors") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = scheduler.errorLog();
    }
    EXPECT_NE(log.find(job + "The job asks for secure print but lacks its ID and password"), std::string::npos)
        << jobLines(log);
    const std::string stream = testsupport::readFile(scheduler.file("secure.prn"));
    EXPECT_EQ(stream.find("%!PS"), std::string::npos) << stream.substr(0, 300);
    EXPECT_EQ(stream.find("HOLD"), std::string::npos);
    EXPECT_EQ(filterrun::filesIn(scheduler.file("spool/tmp")), before);
}
