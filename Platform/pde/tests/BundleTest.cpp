// Bundles on disk and the class registry: a bundle whose names do not
// resolve is not loaded, and leaves nothing registered behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "TraceSupport.h"
#include "cf/PropertyList.h"
#include "pde/Bundle.h"
#include "pde/Object.h"
#include "pde/Dialog.h"
#include "zr_paths.h"

using namespace pdetest;
namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder, driver and dialog, so that bundles can be altered and
// registrations made without touching the trace bundle or another test.
class BundleTest : public ::testing::Test {
protected:
    BundleTest() {
        pde::PrintSessionSetup setup;
        setup.queueName = "Office";
        setup.ppdPath = kTracePPD;
        setup.paths = PathsUnder(dir.path());
        setup.driver = &driver;
        dialog = std::make_unique<pde::PrintDialog>(setup);
    }

    // A copy of the trace bundle whose Info.plist and nib the test may change.
    std::string CopyBundle(const std::string& name) {
        std::string copy = dir.path() + "/" + name + ".pde";
        fs::copy(kTraceBundle, copy, fs::copy_options::recursive);
        return copy;
    }
    // Replaces one key and writes the whole list back, so the remaining entries stay as the trace
    // bundle has them and a refusal can be traced to that key.
    void SetInfo(const std::string& bundle, const char* key, const char* value) {
        cf::MutableDictionary info(cf::readPropertyList(bundle + "/Contents/Info.plist"));
        info.set(key, Str(value));
        WritePlist(bundle + "/Contents/Info.plist", info.build());
    }
    // Returns the dialog's result, 1 for the trace bundle and -1 for a refusal. Clearing error
    // first makes sure a message checked afterwards comes from this load.
    int Load(const std::string& bundle) {
        error.clear();
        return dialog->LoadBundle(bundle, &error);
    }

    TempDir dir;
    TestDriver driver;
    // Declared after dir and driver so that it is destroyed before them: its setup holds a pointer
    // to driver and paths below dir.
    std::unique_ptr<pde::PrintDialog> dialog;
    std::string error;
};

TEST_F(BundleTest, ReadsTheBundleDescription) {
    pde::BundleInfo info;
    // The slash added here must not survive: path is expected to equal the bundle path without it.
    ASSERT_EQ(pde::ReadBundleInfo(kTraceBundle + "/", &info, &error), 0) << error;
    EXPECT_EQ(info.path, kTraceBundle);
    EXPECT_EQ(info.identifier, "jp.zr-VELORAN.print.pde.test.Trace");
    EXPECT_EQ(info.principalClass, "TraceMainPlugin" ZR_CLASS_SUFFIX);
    EXPECT_EQ(info.modulePath, kTraceModule);
    EXPECT_EQ(info.resourcesDir, kTraceBundle + "/Contents/Resources");

    EXPECT_NE(pde::ReadBundleInfo(dir.path(), &info, &error), 0);
    EXPECT_NE(error.find("Info.plist"), std::string::npos) << error;
    std::string bad = CopyBundle("Bad");
    SetInfo(bad, "CFBundleExecutable", "../Trace.so");
    EXPECT_NE(pde::ReadBundleInfo(bad, &info, &error), 0) << "the module stays inside its bundle";
}

TEST_F(BundleTest, BundlesWhoseNamesDoNotResolveAreNotLoaded) {
    struct Case {
        const char* what;
        const char* key;
        const char* value;
        const char* message;
    };
    // Every case spoils a single key of a good copy, and the message fragment shows which check
    // refused it. The return value alone would not tell the cases apart.
    const Case cases[] = {
        {"unknown principal class", "NSPrincipalClass", "NoSuchMain" ZR_CLASS_SUFFIX, "does not resolve"},
        {"principal class that is no principal class", "NSPrincipalClass", "TracePlugin" ZR_CLASS_SUFFIX,
         "does not resolve"},
        {"plug-in class nobody registers", "NSPrincipalClass", "TraceBadMainPlugin" ZR_CLASS_SUFFIX,
         "\"NoSuchPlugin" ZR_CLASS_SUFFIX "\" does not resolve"},
        {"module that is not there", "CFBundleExecutable", "Missing.so", "no module there"},
    };
    // One dialog serves all cases on purpose. The copies share their remaining class names, so a
    // registration left by one failure would make a later load, or the final one, fail.
    for (const Case& c : cases) {
        std::string bundle = CopyBundle(c.what);
        SetInfo(bundle, c.key, c.value);
        EXPECT_EQ(Load(bundle), -1) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(dialog->Plugins().empty()) << c.what;
    }
    // Nothing of the failed loads stays registered: the real bundle still loads.
    EXPECT_EQ(Load(kTraceBundle), 1) << error;
}

TEST_F(BundleTest, ANibNamingAnOutletTheOwnerLacksLoadsNothing) {
    std::string bundle = CopyBundle("BadNib");
    std::string nibPath = bundle + "/Contents/Resources/Trace.nib";
    cf::Value nib = cf::readPropertyList(nibPath);
    cf::MutableArray objects(nib.get("Objects"));
    // Renames the outlet of the first object and leaves the others intact, so one bad name has to
    // be enough to refuse the bundle.
    cf::MutableDictionary first(objects.at(0));
    first.set("Name", Str("oNoSuchOutlet"));
    objects.set(0, first.build());
    WritePlist(nibPath, cf::Value::dictionary({{"Objects", objects.build()}}));
    EXPECT_EQ(Load(bundle), -1);
    EXPECT_NE(error.find("no outlet oNoSuchOutlet"), std::string::npos) << error;
    EXPECT_TRUE(dialog->Plugins().empty());
    EXPECT_EQ(Load(kTraceBundle), 1) << error;
}

TEST_F(BundleTest, ASecondBundleWithTheSameClassNamesIsRefused) {
    ASSERT_EQ(Load(kTraceBundle), 1) << error;
    // Loading the same path again collides on the class names. The plug-in and pane of the first
    // load must survive the refusal, hence the counts of 1 below.
    EXPECT_EQ(Load(kTraceBundle), -1);
    EXPECT_NE(error.find("is already registered by jp.zr-VELORAN.print.pde.test.Trace"), std::string::npos) << error;
    EXPECT_EQ(dialog->Plugins().size(), 1u);
    EXPECT_EQ(dialog->Panes().size(), 1u);
}

TEST_F(BundleTest, AModuleOthersMayChangeIsNotLoaded) {
    std::string bundle = CopyBundle("Writable");
    std::string module = bundle + "/Contents/Linux/Trace.so";
    // 0777 lets group and others write to the module, which is what the loader has to notice; the
    // rest of the bundle is a plain copy.
    ASSERT_EQ(chmod(module.c_str(), 0777), 0);
    EXPECT_EQ(Load(bundle), -1);
    EXPECT_NE(error.find("may be changed by others"), std::string::npos) << error;
}

TEST_F(BundleTest, APPDNamesItsBundlesByTheirInstalledPaths) {
    std::string ppd = dir.path() + "/queue.ppd";
    // Of the three lines appended, the first is kept and gets ZR_ROOT put before its path. The
    // second climbs out of the printers folder through "..", and the third is relative, so both
    // are dropped.
    WriteTextFile(ppd, ReadTextFile(kTracePPD) +
                           "*APDialogExtension: \"/Library/Printers/VELORAN/48Q-5t/PDEs/Cover.pde\"\n"
                           "*APDialogExtension: \"/Library/Printers/../../etc/Evil.pde\"\n"
                           "*APDialogExtension: \"relative/Other.pde\"\n");
    EXPECT_EQ(pde::BundlePathsOfPPD(ppd), std::vector<std::string>{ZR_ROOT "/Library/Printers/VELORAN/48Q-5t/PDEs/Cover.pde"});
    EXPECT_TRUE(pde::BundlePathsOfPPD(kTracePPD).empty());

    // B is made before A so that the expected A, B order shows sorting and not creation order;
    // notes lacks the .pde ending and is left out.
    fs::create_directories(dir.path() + "/PDEs/B.pde");
    fs::create_directories(dir.path() + "/PDEs/A.pde");
    fs::create_directories(dir.path() + "/PDEs/notes");
    EXPECT_EQ(pde::BundlesInFolder(dir.path() + "/PDEs"),
              (std::vector<std::string>{dir.path() + "/PDEs/A.pde", dir.path() + "/PDEs/B.pde"}));
}

}  // namespace
