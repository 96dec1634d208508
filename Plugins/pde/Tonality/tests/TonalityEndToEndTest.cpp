// From the dialog to the device: pde-host runs the Tonality pane and its
// quality sheet from a script, the job options go with the sample job
// through a private cupsd's queue of the driver's PPD into the filter, and
// the stream it writes carries the choices: in its PJL header and in the
// page device Ghostscript sees on every sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CupsdHarness.h"
#include "FilterRun.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

const std::string kHost = std::string(ZR_BINARY_DIR) + "/bin/pde-host";
const std::string kBundle = std::string(ZR_PDE_BUNDLE_DIR) + "/Tonality.pde";

// The job options pde-host wrote at Print, one "key=value" per option.
std::vector<std::string> dialogOptions(const testsupport::TempDir& dir, const std::string& script) {
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = script;
    testsupport::RunResult r = testsupport::run({kHost, "--ppd", filterrun::kPpd, "--bundle", kBundle, "--queue",
                                                 "Office", "--admin-prefs", dir.file("admin"), "--device-uri",
                                                 "socket://127.0.0.1", "--options", dir.file("options")},
                                                ro);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(testsupport::readFile(dir.file("options")));
    std::vector<std::string> options;
    for (std::string o; in >> o;) options.push_back(o);
    return options;
}

// One line per sheet, from its EndPage: the resolution the page device has.
std::string pageDevices(const cupsdharness::PrivateScheduler& scheduler, const std::string& stream) {
    std::string job = scheduler.file("job.prn"), prelude = scheduler.file("prelude.ps");
    testsupport::writeFile(job, stream);
    testsupport::writeFile(prelude,
                           "/ZROptions << /setZRoptions {pop} bind >> /ProcSet defineresource pop\n"
                           "<< /EndPage { exch pop 2 ne dup { currentpagedevice /HWResolution get 0 get cvi == flush } "
                           "if } bind >> setpagedevice\n");
    testsupport::RunResult gs = testsupport::run({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH",
                                                  "-sDEVICE=txtwrite", "-sOutputFile=/dev/null", prelude, job});
    EXPECT_EQ(gs.exitCode, 0) << gs.err;
    return gs.out;
}

std::string pjlHeader(const std::string& stream) {
    size_t end = stream.find("@PJL ENTER LANGUAGE");
    return end == std::string::npos ? stream : stream.substr(0, end);
}

}  // namespace

TEST(TonalityEndToEnd, ColourModeAndQualityChoicesReachTheDeviceStream) {
    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("Tonality", &why)) << why;

    struct Road {
        const char* name;
        std::string script;
        std::vector<std::string> header;  // PJL lines the stream must carry
        bool grayscale;                   // the PostScript asks for a gray page device
        std::string sheets;               // the resolution Ghostscript prints each sheet at
    } roads[] = {
        {"grayscale photo at 1200 dpi, toner saved",
         "pane Tonality\nset SelectColor Grayscale\nset OriginalImageType Photo\nset Resolution 1200dpi\n"
         "set TonerSave on\npress 1202\nset PhotoColorMatching Colorimetric\nenter\nprint\n",
         {"@PJL SET COLORMODE = GRAYSCALE\n", "@PJL SET ORIGINALTYPE = PHOTO\n", "@PJL SET RESOLUTION = 1200\n",
          "@PJL SET ECONOMODE = ON\n"},
         true, "1200\n1200\n1200\n"},
        {"full colour, the defaults otherwise",
         "pane Tonality\nset SelectColor Color\nprint\n",
         {"@PJL SET COLORMODE = COLOR\n", "@PJL SET ORIGINALTYPE = DOCUMENT\n", "@PJL SET RESOLUTION = 600\n",
          "@PJL SET ECONOMODE = OFF\n"},
         false, "72\n72\n72\n"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        testsupport::TempDir dir;
        std::vector<std::string> options = dialogOptions(dir, road.script);
        ASSERT_FALSE(options.empty());
        std::string id = scheduler.print("Tonality", options, filterrun::fixturePath("sample.ps"));
        ASSERT_NE(id, "") << scheduler.errorLog();
        std::string stream = testsupport::readFile(scheduler.file("Tonality.prn"));
        std::string header = pjlHeader(stream);
        ASSERT_EQ(header.rfind("\x1b%-12345X@PJL JOB\n", 0), 0u) << header;
        for (const std::string& line : road.header) EXPECT_NE(header.find(line), std::string::npos) << line << header;
        EXPECT_EQ(stream.find("/ProcessColorModel /DeviceGray") != std::string::npos, road.grayscale);
        EXPECT_EQ(pageDevices(scheduler, stream), road.sheets) << "the device's own resolution without a choice";
    }
}

// A queue whose colour model is grey (set with lpadmin): the pane, shown and
// printed with nothing chosen, writes both colour keys at the queue's
// defaults, and the job prints grey, as a job naming neither does.
TEST(TonalityEndToEnd, TheDialogsJobOnAGreyQueuePrintsGrey) {
    cupsdharness::PrivateScheduler scheduler;
    std::string why;
    ASSERT_TRUE(scheduler.start(&why)) << why;
    ASSERT_TRUE(scheduler.addQueue("grey", &why)) << why;
    testsupport::RunResult set = scheduler.client("/usr/sbin/lpadmin", {"-p", "grey", "-o", "ColorModel=Gray"});
    ASSERT_EQ(set.exitCode, 0) << set.err;

    testsupport::TempDir dir;
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.env["CUPS_SERVER"] = scheduler.socket();
    ro.input = "pane Tonality\nprint\n";
    testsupport::RunResult r = testsupport::run({kHost, "--queue", "grey", "--bundle", kBundle, "--admin-prefs",
                                                 dir.file("admin"), "--options", dir.file("options")},
                                                ro);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(testsupport::readFile(dir.file("options")));
    std::vector<std::string> options;
    for (std::string o; in >> o;) options.push_back(o);
    EXPECT_NE(std::find(options.begin(), options.end(), "ColorModel=Gray"), options.end());
    EXPECT_NE(std::find(options.begin(), options.end(), "SelectColor=Auto"), options.end());

    ASSERT_NE(scheduler.print("grey", options, filterrun::fixturePath("sample.ps")), "") << scheduler.errorLog();
    std::string stream = testsupport::readFile(scheduler.file("grey.prn"));
    EXPECT_NE(pjlHeader(stream).find("@PJL SET COLORMODE = GRAYSCALE\n"), std::string::npos) << pjlHeader(stream);
    EXPECT_NE(stream.find("/ProcessColorModel /DeviceGray"), std::string::npos);
}

// A profile registered with the driver, chosen in the quality sheet: the
// PPD key keeps a choice of the PPD, and only the twin names the file.
TEST(TonalityEndToEnd, ADriverProfileIsNamedOnlyInItsTwin) {
    testsupport::TempDir dir;
    const std::string prefs = dir.file("Library/Preferences/VELORAN/48Q-5t/VELORAN 48Q-5t");
    testsupport::run({"/bin/mkdir", "-p", prefs});
    auto strings = [](const char* s) { return "<array><string>" + std::string(s) + "</string></array>"; };
    testsupport::writeFile(prefs + "/Office.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>IQ-ProfileList</key><dict><key>IQ-RGBColor</key><dict>"
                           "<key>IQ-kind</key>" + strings("2") + "<key>IQ-FileName</key>" + strings("a.icc") +
                           "<key>IQ-ProfileName</key>" + strings("Alpha") + "<key>OQ-Location</key>" + strings("Disk") +
                           "</dict></dict></dict></plist>\n");
    std::vector<std::string> options = dialogOptions(
        dir, "pane Tonality\npress 1202\nset TextSourceProfile \"a.icc (Alpha) (Hard Disk)\"\nenter\nprint\n");
    auto has = [&](const std::string& o) { return std::find(options.begin(), options.end(), o) != options.end(); };
    EXPECT_TRUE(has("TextSourceProfile=sRGB")) << testing::PrintToString(options);
    EXPECT_TRUE(has("TextSourceProfile_2=a.icc"));
    EXPECT_TRUE(has("TextSourceProfile_MIB=True"));
    for (const std::string& o : options) {
        if (o.size() > 6 && o.compare(o.size() - 6, 6, "=a.icc") == 0) {
            EXPECT_EQ(o, "TextSourceProfile_2=a.icc") << "no PPD key holds the file name";
        }
    }
}

// pde-host writes the detail view's preview as PNG: a Photo_Mono picture
// (here a PNG under the TIFF name, which the reader tells apart by its bytes)
// for a grayscale photo job.
TEST(TonalityEndToEnd, PdeHostWritesThePreviewPicture) {
    testsupport::TempDir dir;
    std::string folder = dir.file("pictures/VELORAN 48Q-5t/Tonality");
    testsupport::run({"/bin/mkdir", "-p", folder});
    // 1x1 grey PNG.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
                                 0xd7, 0x63, 0x28, 0x28, 0x28, 0x00, 0x00, 0x01, 0xe4, 0x00, 0xa9, 0x22, 0x6a, 0x4b,
                                 0x4e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    testsupport::writeFile(folder + "/Photo_Mono.tif", std::string(reinterpret_cast<const char*>(png), sizeof png));
    testsupport::writeFile(dir.file("settings"), "SelectColor=Grayscale OriginalImageType=Photo");
    testsupport::RunOptions ro;
    ro.env["HOME"] = dir.path();
    ro.input = "pane Tonality\npicture oInfoSettingPicture " + dir.file("preview.png") + "\n";
    testsupport::RunResult r = testsupport::run({kHost, "--ppd", filterrun::kPpd, "--bundle", kBundle, "--admin-prefs",
                                                 dir.file("admin"), "--pictures", dir.file("pictures"), "--settings",
                                                 dir.file("settings")},
                                                ro);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("picture 160x120\n"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(testsupport::readFile(dir.file("preview.png")).rfind("\x89PNG\r\n\x1a\n", 0), 0u);
}
