#include "pdl/JobView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pdl/JobOptions.h"
#include "testsupport/OptionsFixture.h"
#include "testsupport/Process.h"

namespace {

const std::string kShippedPpd = ZR_SOURCE_DIR "/Resources/ppd/VELORAN-48Q-5t.ppd";

// A queue of the driver's PPD whose defaults are changed as lpadmin -o
// changes them: in the PPD's Default lines.
using Defaults = std::map<std::string, std::string>;

class Queue {
public:
    explicit Queue(const Defaults& defaults = {}) {
        std::string ppd = testsupport::readFile(kShippedPpd);
        for (const auto& [key, choice] : defaults) {
            const std::string line = "*Default" + key + ": ";
            size_t at = ppd.find(line);
            if (at == std::string::npos) continue;
            size_t end = ppd.find('\n', at);
            ppd.replace(at, end - at, line + choice);
        }
        testsupport::writeFile(dir_.file("queue.ppd"), ppd);
        ppd_ = ppdOpenFile(dir_.file("queue.ppd").c_str());
    }
    ~Queue() {
        if (ppd_) ppdClose(ppd_);
    }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // The view of a job with these options, marked as the filter marks them.
    std::map<std::string, std::string> view(const std::string& text) {
        ParsedOptions passed(text);
        vMarkJobOptions(ppd_, passed.count(), passed.options());
        JobView v;
        v.build(passed.count(), passed.options(), ppd_);
        std::map<std::string, std::string> out;
        for (int i = 0; i < v.count(); ++i) out[v.options()[i].name] = v.options()[i].value;
        return out;
    }
    bool ok() const { return ppd_ != nullptr; }

private:
    testsupport::TempDir dir_;
    ppd_file_t* ppd_ = nullptr;
};

using Expected = std::vector<std::pair<std::string, std::string>>;

void expectView(Queue& queue, const std::string& options, const Expected& expected) {
    std::map<std::string, std::string> view = queue.view(options);
    for (const auto& [key, value] : expected) {
        auto it = view.find(key);
        ASSERT_NE(it, view.end()) << options << ": " << key << " is not in the view";
        EXPECT_EQ(it->second, value) << options << ": " << key;
    }
}

}  // namespace

TEST(JobView, PassedOptionsOverTheQueuesDefaults) {
    Queue queue(Defaults{{"StapleSet", "True"}, {"JobNameType", "Manual"}, {"ZRDuplex", "Double"}});
    ASSERT_TRUE(queue.ok());
    expectView(queue, "", {{"StapleSet", "True"}, {"StapleOption", "TopLeft"}, {"JobNameType", "Manual"},
                           {"ZRDuplex", "Double"}, {"Binding", "LongEdge"}, {"OutputMethod", "Print"}});
    // What is passed wins, and keys no PPD option has stay as given.
    expectView(queue, "StapleSet=False StapleOption=DoubleTop SecureName=4A6F62",
               {{"StapleSet", "False"}, {"StapleOption", "DoubleTop"}, {"SecureName", "4A6F62"}});
    // A value passed in pieces is the key's, unless the key is passed too.
    expectView(queue, "SecureName#01=4A6F SecureName#02=62 JobName=Given JobName#01=Piece",
               {{"SecureName", "4A6F62"}, {"JobName", "Given"}});
    // libcups marks the page size a job's media names; the view says the same.
    expectView(queue, "media=Letter", {{"media", "Letter"}, {"PageSize", "Letter"}});
}

TEST(JobView, StandardJobAttributesMeanTheDriversOptions) {
    Queue queue;
    ASSERT_TRUE(queue.ok());
    struct Case {
        std::string options;
        Expected expected;
    } cases[] = {
        {"sides=two-sided-long-edge", {{"ZRDuplex", "Double"}, {"Binding", "LongEdge"}}},
        {"sides=two-sided-short-edge", {{"ZRDuplex", "Double"}, {"Binding", "ShortEdge"}}},
        {"sides=one-sided", {{"ZRDuplex", "Single"}}},
        // A driver option given explicitly wins, and the binding goes with the print type.
        {"sides=two-sided-short-edge ZRDuplex=BookletL", {{"ZRDuplex", "BookletL"}, {"Binding", "LongEdge"}}},
        {"sides=two-sided-long-edge Binding=ShortEdge", {{"ZRDuplex", "Double"}, {"Binding", "ShortEdge"}}},
        {"media-source=tray-3", {{"ZRInputSlot", "Tray3"}}},
        {"media-source=by-pass-tray", {{"ZRInputSlot", "Tray1"}}},
        {"media-source=large-capacity", {{"ZRInputSlot", "Tray5"}}},
        {"media-source=tray-3 ZRInputSlot=Manual", {{"ZRInputSlot", "Manual"}}},
        {"media-source=envelope", {{"ZRInputSlot", "Auto"}}},  // no such tray: the queue's
        {"output-bin=tray-2", {{"OutputBin", "Tray2"}}},
        {"print-quality=3", {{"DraftPrint", "True"}, {"Resolution", "600dpi"}}},
        {"print-quality=5", {{"DraftPrint", "False"}, {"Resolution", "1200dpi"}}},
        {"print-quality=high Resolution=600dpi", {{"Resolution", "600dpi"}}},
    };
    for (const Case& c : cases) expectView(queue, c.options, c.expected);
}

// SelectColor and ColorModel are one choice: the view gives both the same
// answer, from what the job asks, else from the queue.
TEST(JobView, TheColourChoiceUnderBothItsKeys) {
    Queue queue;
    ASSERT_TRUE(queue.ok());
    const Expected gray = {{"SelectColor", "Grayscale"}, {"ColorModel", "Gray"}};
    struct Case {
        std::string options;
        Expected expected;
    } cases[] = {
        {"", {{"SelectColor", "Auto"}, {"ColorModel", "CMYK"}}},
        {"print-color-mode=monochrome", gray},
        // cupsd puts its default mode into every job: that asks for nothing.
        {"print-color-mode=color", {{"SelectColor", "Auto"}, {"ColorModel", "CMYK"}}},
        {"print-color-mode=auto", {{"SelectColor", "Auto"}}},
        // cupsd maps monochrome onto ColorModel=Gray itself.
        {"print-color-mode=monochrome ColorModel=Gray", gray},
        {"print-color-mode=monochrome ColorModel=Gray SelectColor=Color", {{"SelectColor", "Color"}, {"ColorModel", "CMYK"}}},
        {"SelectColor=Grayscale", gray},
        // The dialog writes both: the one changed from the queue's default is the user's.
        {"SelectColor=Auto ColorModel=Gray", gray},
        {"SelectColor=Grayscale ColorModel=CMYK", gray},
        {"SelectColor=Color ColorModel=Gray", {{"SelectColor", "Color"}, {"ColorModel", "CMYK"}}},
    };
    for (const Case& c : cases) expectView(queue, c.options, c.expected);

    Queue grayQueue(Defaults{{"SelectColor", "Grayscale"}});
    ASSERT_TRUE(grayQueue.ok());
    expectView(grayQueue, "print-color-mode=color", gray);
    expectView(grayQueue, "print-color-mode=monochrome", gray);
    expectView(grayQueue, "SelectColor=Color", {{"SelectColor", "Color"}, {"ColorModel", "CMYK"}});
    Queue grayModel(Defaults{{"ColorModel", "Gray"}});
    ASSERT_TRUE(grayModel.ok());
    expectView(grayModel, "print-color-mode=monochrome", gray);
    expectView(grayModel, "print-color-mode=color", {{"SelectColor", "Color"}, {"ColorModel", "CMYK"}});
    // The dialog's job on that queue names both defaults (which disagree):
    // it prints as a job naming neither.
    expectView(grayModel, "", gray);
    expectView(grayModel, "SelectColor=Auto ColorModel=Gray", gray);
    expectView(grayModel, "SelectColor=Auto", {{"SelectColor", "Auto"}, {"ColorModel", "CMYK"}});
}

// libcups renames the PPD choice "Custom" to "_Custom"; the rules and the
// device know the PPD's word.
TEST(JobView, TheRenamedCustomChoiceIsThePpdsCustom) {
    Queue queue;
    ASSERT_TRUE(queue.ok());
    expectView(queue, "OriginalImageType=_Custom", {{"OriginalImageType", "Custom"}});
    expectView(queue, "OriginalImageType=Custom", {{"OriginalImageType", "Custom"}});
    Queue customQueue(Defaults{{"OriginalImageType", "Custom"}});
    ASSERT_TRUE(customQueue.ok());
    expectView(customQueue, "", {{"OriginalImageType", "Custom"}});
    // Only a renamed choice: another option's value stays as it is.
    expectView(queue, "JobName=_Custom", {{"JobName", "_Custom"}});
}

TEST(JobView, WithoutAPpdTheViewIsWhatWasPassed) {
    ParsedOptions passed("ZRDuplex=Double sides=two-sided-short-edge");
    JobView view;
    view.build(passed.count(), passed.options(), nullptr);
    EXPECT_STREQ(zrGetOption("ZRDuplex", view.count(), view.options()), "Double");
    EXPECT_STREQ(zrGetOption("Binding", view.count(), view.options()), nullptr);
    EXPECT_EQ(iGetDuplex(view.count(), view.options()), 1);
}
