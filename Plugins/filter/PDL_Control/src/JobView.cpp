#include "pdl/JobView.h"

#include <cstring>
#include <string>
#include <vector>

#include "pdl/JobOptions.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZR_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_LEAK_CHECKED 1
#endif
#endif
#ifdef ZR_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// libcups's PPD cache, which cupsMarkOptions makes for a job's media,
// sides, output-bin, print-quality or print-color-mode
// (_ppdCacheCreateWithPPD), loses 16 bytes of the preset it builds from a
// ColorModel option. The leak checker cannot tell that allocation from
// ours by its stack (libcups keeps no frame pointers, so the stack ends in
// cupsAddOption), so it looks away while libcups marks.
struct LibcupsMarking {
#ifdef ZR_LEAK_CHECKED
    LibcupsMarking() { __lsan_disable(); }
    ~LibcupsMarking() { __lsan_enable(); }
#endif
};

// A standard job attribute's value and the driver choice it means. A row
// is left out when the job names its key itself, or names unlessKey.
struct AttributeChoice {
    const char* attribute;
    const char* value;
    const char* key;
    const char* choice;
    const char* unlessKey = nullptr;
};

constexpr AttributeChoice kStandardAttributes[] = {
    {"sides", "one-sided", "ZRDuplex", "Single"},
    {"sides", "two-sided-long-edge", "ZRDuplex", "Double"},
    {"sides", "two-sided-long-edge", "Binding", "LongEdge", "ZRDuplex"},
    {"sides", "two-sided-short-edge", "ZRDuplex", "Double"},
    {"sides", "two-sided-short-edge", "Binding", "ShortEdge", "ZRDuplex"},
    {"media-source", "auto", "ZRInputSlot", "Auto"},
    {"media-source", "tray-1", "ZRInputSlot", "Tray1"},
    {"media-source", "by-pass-tray", "ZRInputSlot", "Tray1"},
    {"media-source", "tray-2", "ZRInputSlot", "Tray2"},
    {"media-source", "tray-3", "ZRInputSlot", "Tray3"},
    {"media-source", "tray-4", "ZRInputSlot", "Tray4"},
    {"media-source", "tray-5", "ZRInputSlot", "Tray5"},
    {"media-source", "large-capacity", "ZRInputSlot", "Tray5"},
    {"media-source", "manual", "ZRInputSlot", "Manual"},
    {"output-bin", "auto", "OutputBin", "Auto"},
    {"output-bin", "tray-1", "OutputBin", "Tray1"},
    {"output-bin", "tray-2", "OutputBin", "Tray2"},
    // print-quality comes as its enum value (3, 4, 5) or as its keyword.
    {"print-quality", "3", "DraftPrint", "True"},
    {"print-quality", "draft", "DraftPrint", "True"},
    {"print-quality", "4", "DraftPrint", "False"},
    {"print-quality", "normal", "DraftPrint", "False"},
    {"print-quality", "5", "DraftPrint", "False"},
    {"print-quality", "high", "DraftPrint", "False"},
    {"print-quality", "5", "Resolution", "1200dpi"},
    {"print-quality", "high", "Resolution", "1200dpi"},
};

// print-color-mode and the SelectColor choice it asks for.
struct ColourMode {
    const char* mode;
    const char* selectColor;
};
constexpr ColourMode kColourModes[] = {{"monochrome", "Grayscale"}, {"color", "Color"}, {"auto", "Auto"}};

constexpr const char* kSelectColor = "SelectColor";
constexpr const char* kColorModel = "ColorModel";
constexpr const char* kGrayModel = "Gray";
constexpr const char* kColourModel = "CMYK";
constexpr const char* kGrayscale = "Grayscale";

// libcups names a PPD choice called "Custom" "_Custom", its own name for a
// custom option; the rules and the device know the PPD's word.
constexpr const char* kRenamedCustom = "_Custom";
constexpr const char* kCustom = "Custom";

bool hasChoice(ppd_file_t* ppd, const char* key, const char* choice) {
    ppd_option_t* option = ppd ? ppdFindOption(ppd, key) : nullptr;
    return option && ppdFindChoice(option, choice);
}

const char* queueDefault(ppd_file_t* ppd, const char* key) {
    ppd_option_t* option = ppd ? ppdFindOption(ppd, key) : nullptr;
    return option && option->defchoice[0] ? option->defchoice : nullptr;
}

bool differsFromQueue(ppd_file_t* ppd, const char* key, const char* value) {
    const char* d = queueDefault(ppd, key);
    return !d || strcmp(d, value) != 0;
}

bool grayModel(const char* model) { return strcmp(model, kGrayModel) == 0; }
bool graySelect(const char* select) { return select && strcmp(select, kGrayscale) == 0; }
const char* selectOfModel(const char* model) { return grayModel(model) ? kGrayscale : "Color"; }

// What cupsd puts into every job that names no print-color-mode: the mode
// of the queue's ColorModel default. Such a value asks for nothing.
const char* cupsFillInMode(ppd_file_t* ppd) {
    const char* model = queueDefault(ppd, kColorModel);
    return model && grayModel(model) ? "monochrome" : "color";
}

}  // namespace

const char* zrRequestedSelectColor(int count, cups_option_t* passed, ppd_file_t* ppd) {
    const char* select = zrGetOption(kSelectColor, count, passed);
    const char* model = zrGetOption(kColorModel, count, passed);
    if (select && model && graySelect(select) != grayModel(model)) {
        // Two answers: the one changed from the queue's default is the
        // user's; when both are, the driver's own option. When neither is
        // (the dialog writes both defaults), the job asks for nothing, and
        // prints as a job naming neither would.
        bool modelChanged = differsFromQueue(ppd, kColorModel, model);
        bool selectChanged = differsFromQueue(ppd, kSelectColor, select);
        if (!modelChanged && !selectChanged) return nullptr;
        return modelChanged && !selectChanged ? selectOfModel(model) : select;
    }
    if (select) return select;
    if (model) return selectOfModel(model);
    const char* mode = zrGetOption("print-color-mode", count, passed);
    if (!mode || strcmp(mode, cupsFillInMode(ppd)) == 0) return nullptr;
    for (const ColourMode& m : kColourModes)
        if (strcmp(mode, m.mode) == 0) return m.selectColor;
    return nullptr;
}

void vMarkJobOptions(ppd_file_t* ppd, int count, cups_option_t* passed) {
    if (!ppd) return;
    ppdMarkDefaults(ppd);
    [[maybe_unused]] LibcupsMarking marking;
    cupsMarkOptions(ppd, count, passed);
}

void JobView::clear() {
    if (count_ > 0) cupsFreeOptions(count_, options_);
    count_ = 0;
    options_ = nullptr;
}

void JobView::build(int count, cups_option_t* passed, ppd_file_t* ppd) {
    clear();
    auto has = [this](const char* key) { return cupsGetOption(key, count_, options_) != nullptr; };
    auto set = [this](const char* key, const char* value) { count_ = cupsAddOption(key, value, count_, &options_); };

    for (int i = 0; i < count; ++i)
        if (passed[i].name && passed[i].value) set(passed[i].name, passed[i].value);
    // A value passed in pieces (key#01, key#02, ...) is the key's.
    std::vector<std::string> pieced;
    for (int i = 0; i < count; ++i) {
        const std::string name = passed[i].name ? passed[i].name : "";
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "#01") == 0) pieced.push_back(name.substr(0, name.size() - 3));
    }
    for (const std::string& key : pieced) {
        std::string joined;
        if (!has(key.c_str()) && bFetchJoinedOption(key.c_str(), count, passed, &joined)) set(key.c_str(), joined.c_str());
    }

    for (const AttributeChoice& row : kStandardAttributes) {
        const char* value = zrGetOption(row.attribute, count, passed);
        if (!value || strcmp(value, row.value) != 0 || has(row.key)) continue;
        if (row.unlessKey && zrGetOption(row.unlessKey, count, passed)) continue;
        if (ppd && !hasChoice(ppd, row.key, row.choice)) continue;
        set(row.key, row.choice);
    }

    const char* select = zrRequestedSelectColor(count, passed, ppd);
    // A queue whose colour model is grey prints grey, as cupsd's own
    // mapping of its print-color-mode default says.
    if (!select && queueDefault(ppd, kColorModel) && grayModel(queueDefault(ppd, kColorModel))) select = kGrayscale;
    if (select) set(kSelectColor, select);

    if (!ppd) return;
    // Collected first: the lookups below move the PPD's option iterator.
    std::vector<ppd_option_t*> all;
    for (ppd_option_t* option = ppdFirstOption(ppd); option; option = ppdNextOption(ppd)) all.push_back(option);
    for (ppd_option_t* option : all) {
        if (has(option->keyword)) continue;
        const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, option->keyword);
        const char* choice = marked ? marked->choice : option->defchoice;
        if (choice && *choice) set(option->keyword, choice);
    }

    if (hasChoice(ppd, kColorModel, kGrayModel) && hasChoice(ppd, kColorModel, kColourModel))
        set(kColorModel, graySelect(cupsGetOption(kSelectColor, count_, options_)) ? kGrayModel : kColourModel);

    std::vector<std::string> renamed;
    for (int i = 0; i < count_; ++i)
        if (strcmp(options_[i].value, kRenamedCustom) == 0 && hasChoice(ppd, options_[i].name, kRenamedCustom))
            renamed.emplace_back(options_[i].name);
    for (const std::string& key : renamed) set(key.c_str(), kCustom);
}
