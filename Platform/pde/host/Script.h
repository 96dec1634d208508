// The script language of pde-host: what a person does in the print dialog,
// one action per line. The runner is also the dialog's UI driver: an alert
// takes its answer from the line after the one that raised it, and a
// sub-dialog's modal run takes the lines that follow until it closes.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "pde/Dialog.h"

namespace pdehost {

// The help text of the language (for --help), drawn from the table of commands.
std::string ScriptHelp();

// One entry of a help text: USAGE in a column of the given width, then the
// text, its further lines indented to the same column.
std::string HelpEntry(const std::string& usage, const std::string& text, size_t column);

// Reads a script or preset file whole: false with *problem for a file that
// cannot be opened or read, a folder, or one larger than maxBytes.
bool ReadScriptFile(const std::string& path, size_t maxBytes, std::string* text, std::string* problem);
constexpr size_t kMaxPresetBytes = 1u << 20;
constexpr size_t kMaxScriptBytes = 16u << 20;

class ScriptRunner : public pde::UiDriver {
public:
    // lines: the script; name: how messages name it ("script", a file name).
    ScriptRunner(std::vector<std::string> lines, std::string name, std::ostream& out);

    // The dialog the script acts on; set before Run.
    void Attach(pde::PrintDialog* dialog) { dialog_ = dialog; }

    enum Result { kDone = 0, kError = 1, kCancelled = 2 };
    // Runs the script to its end or its first error.
    Result Run();

    bool Printed() const { return printed_; }
    // The job options of the last successful print (cupsParseOptions form).
    const std::string& JobOptions() const { return jobOptions_; }
    // The first error, with its line number; empty when none.
    const std::string& Error() const { return error_; }

    int answerAlert(const pde::AlertRequest& alert) override;
    void runModal(pde::ModalRun& run) override;
    void waitShown(pde::WaitingRun& wait) override;
    void waitEnded(const pde::WaitingRun& wait) override;
    bool showFileInFolder(const std::string& path) override;

private:
    struct Line {
        size_t number = 0;
        std::string command;
        std::string control;
        std::string rest;  // everything after the command, trimmed
        std::string value; // everything after the control, trimmed and unquoted
    };
    // One script command: its word, the arguments its usage names, its handler, its help.
    struct Command;
    static const Command kCommands[];
    static const Command* find(const std::string& word);
    static bool usableInDialog(const std::string& word);
    friend std::string ScriptHelp();

    bool next(Line* line);
    void fail(const Line& line, const std::string& why);
    void fail(const std::string& why);
    bool execute(const Line& line);
    bool takesArguments(const Command& command, const Line& line);

    // The handlers; front is the front view (never null for a command that needs one).
    bool pane(const Line& line, pde::ViewRecord* front);
    bool set(const Line& line, pde::ViewRecord* front);
    bool type(const Line& line, pde::ViewRecord* front);
    bool press(const Line& line, pde::ViewRecord* front);
    bool select(const Line& line, pde::ViewRecord* front);
    bool enter(const Line& line, pde::ViewRecord* front);
    bool escape(const Line& line, pde::ViewRecord* front);
    bool alert(const Line& line, pde::ViewRecord* front);
    bool reset(const Line& line, pde::ViewRecord* front);
    bool preset(const Line& line, pde::ViewRecord* front);
    bool show(const Line& line, pde::ViewRecord* front);
    bool summary(const Line& line, pde::ViewRecord* front);
    bool detail(const Line& line, pde::ViewRecord* front);
    bool picture(const Line& line, pde::ViewRecord* front);
    bool print(const Line& line, pde::ViewRecord* front);
    bool wait(const Line& line, pde::ViewRecord* front);
    // What a dialog call returned: 0, else the line fails with why.
    bool succeeded(const Line& line, int result, const std::string& why);
    bool checkDialogErrors(const Line& line);
    const pde::Control* detailControl(const std::string& outlet);
    int32_t controlOf(const Line& line, pde::ViewRecord* view);
    void showControls(pde::ViewRecord* view);

    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string name_;
    std::ostream& out_;
    pde::PrintDialog* dialog_ = nullptr;
    std::string error_;
    bool printed_ = false;
    bool cancelled_ = false;
    std::string jobOptions_;
    size_t errorsSeen_ = 0;
    size_t currentLine_ = 0;
};

}  // namespace pdehost
