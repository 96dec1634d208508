/*
 * Drives a print dialog from a text script and writes what the dialog shows to a stream. Run takes
 * the lines through next, execute finds the action in kCommands and checks place and arguments,
 * and the method named there acts on the dialog. Alerts, waits and sub-dialogs that an action
 * raises are handled by answerAlert, waitShown and runModal, which take further lines from the
 * same position in the script. The first failure is kept in error_ and ends every loop, nested
 * ones included.
 */
#include "Script.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <ostream>
#include <sstream>

#include "pde/ControlData.h"
#include "pde/Drawing.h"
#include "pde/SettingsFiles.h"
#include "pde/Text.h"
#include "pde/JobOptions.h"
#include "pde/Pictures.h"
#include "pde/TableView.h"
#include "pde/Views.h"
#include "pde/Waiting.h"

namespace pdehost {

namespace {

// Carriage returns count as blanks, so a script with CRLF line ends reads the same. Text of blanks
// alone becomes empty.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The first word and the rest.
std::pair<std::string, std::string> split(const std::string& s) {
    // Expects trimmed text: a leading blank would make the first word empty. Blanks before the
    // rest are dropped, however many there are.
    size_t blank = s.find_first_of(" \t");
    if (blank == std::string::npos) return {s, {}};
    return {s.substr(0, blank), trim(s.substr(blank))};
}

std::string unquoted(const std::string& s) {
    // The size check keeps a lone quote from counting as both ends. A pair with nothing between
    // gives empty text, which is how a script can clear a field.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Reads the four bytes from the highest down and puts "?" for what cannot be printed: 0x61626300
// gives "abc?".
std::string kindText(uint32_t kind) {
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((kind >> shift) & 0xFF);
        code += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return code;
}

// A delay in seconds: empty for none, else a decimal number from 0 to 60.
bool delayOf(const std::string& text, double* seconds) {
    *seconds = 0;
    if (text.empty()) return true;
    // Lets digits and dots through and nothing else, since strtod would also take signs,
    // exponents, "inf" and "nan".
    if (text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    *seconds = strtod(text.c_str(), &end);
    // For "1.2.3" the conversion stops at the second dot, and for "." it does not start; in both
    // cases end is not at the terminator and the text is refused.
    return end && *end == '\0' && *seconds >= 0 && *seconds <= 60;
}

// What the dialog draws for a field: a secure field's text as bullets.
bool isSecureField(const PDEControlData* d) {
    if (d->kind != kControlKindEditText) return false;
    auto* drawn = dynamic_cast<const pde::DrawnControl*>(d->control);
    // Either sign is enough: a key known as secret, or the secure flag of the drawn control. A
    // control of another class is judged by its key alone.
    return IsSettingsSecretKey(d->key) || (drawn && drawn->secure);
}

}  // namespace

// Replaces text with the file's content. On failure problem says why, and text may hold the part
// read so far, so callers should use it after true alone.
bool ReadScriptFile(const std::string& path, size_t maxBytes, std::string* text, std::string* problem) {
    text->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *problem = strerror(errno);
        return false;
    }
    struct stat st {};
    // Opening a folder for reading succeeds on POSIX systems, so it has to be refused here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        *problem = "it is a folder";
        ::close(fd);
        return false;
    }
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before any data came; nothing is lost by reading again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *problem = strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // Tested before the append, so text does not grow beyond maxBytes; a file of exactly that
        // size still passes. The size is counted while reading and not taken from fstat, which
        // tells nothing useful for a pipe.
        if (text->size() + static_cast<size_t>(n) > maxBytes) {
            *problem = "it is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return false;
        }
        text->append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// A stream cannot be copied, so out_ refers to the caller's stream, which has to outlive the
// runner.
ScriptRunner::ScriptRunner(std::vector<std::string> lines, std::string name, std::ostream& out)
    : lines_(std::move(lines)), name_(std::move(name)), out_(out) {}

// Moves to the next line that holds an action and takes it apart. Line numbers count from 1 and
// include the skipped lines, so they match the file. At the end of the script it returns false and
// leaves the caller's line as it was.
bool ScriptRunner::next(Line* line) {
    while (next_ < lines_.size()) {
        size_t number = ++next_;
        std::string text = trim(lines_[number - 1]);
        if (text.empty() || text[0] == '#') continue;
        *line = Line();
        line->number = number;
        auto [command, rest] = split(text);
        line->command = command;
        line->rest = rest;
        // The rest is kept whole and also split, because actions differ in what they need. For set
        // Name "two words" the rest is Name "two words", the control is Name and the value is two
        // words, without its quotes.
        auto [control, value] = split(rest);
        line->control = control;
        line->value = unquoted(value);
        // Kept for failures reported from callbacks, which have no Line at hand.
        currentLine_ = number;
        return true;
    }
    return false;
}

void ScriptRunner::fail(const Line& line, const std::string& why) {
    // The first failure wins. Later ones are often consequences of it, met while the nested calls
    // return.
    if (error_.empty()) error_ = name_ + ":" + std::to_string(line.number) + ": " + why;
}

void ScriptRunner::fail(const std::string& why) {
    // While no line has been read currentLine_ is 0, and the message then goes without a number.
    if (error_.empty()) error_ = name_ + (currentLine_ ? ":" + std::to_string(currentLine_) : std::string()) + ": " + why;
}

// Looks for errors that the dialog has gathered since the last check; errorsSeen_ is how many were
// there then. If several are new, the first is reported and the others count as seen.
bool ScriptRunner::checkDialogErrors(const Line& line) {
    std::vector<std::string> errors = dialog_->Errors();
    if (errors.size() <= errorsSeen_) return true;
    fail(line, errors[errorsSeen_]);
    errorsSeen_ = errors.size();
    return false;
}

ScriptRunner::Result ScriptRunner::Run() {
    if (!dialog_) {
        error_ = "no print dialog";
        return kError;
    }
    Line line;
    // Testing error_ here matters even though execute returns a result: print, for example,
    // returns true after a cancelled print, although an alert raised meanwhile may have failed.
    while (error_.empty() && next(&line)) {
        if (!execute(line)) break;
        if (!checkDialogErrors(line)) break;
    }
    // An error counts before everything else. A print cancelled first and repeated with success is
    // done, not cancelled.
    if (!error_.empty()) return kError;
    if (printed_) return kDone;
    return cancelled_ ? kCancelled : kDone;
}

// A detail view's control, by its outlet name (detail views keep no control table).
const pde::Control* ScriptRunner::detailControl(const std::string& outlet) {
    for (pde::ViewRecord* detail : dialog_->DetailViews()) {
        ZRDetailView* view = dialog_->Info(detail).detail;
        // A record without a detail view, an unknown outlet and a target that is no control all
        // lead on to the next view.
        pde::OutletBase* o = view ? view->FindOutlet(outlet) : nullptr;
        if (auto* control = o ? dynamic_cast<const pde::Control*>(o->Target()) : nullptr) {
            dialog_->DetailRows(detail);  // as the user sees it now
            return control;
        }
    }
    return nullptr;
}

// Returns 0 when there is no such control. The failure is recorded by then, so callers just have
// to stop.
int32_t ScriptRunner::controlOf(const Line& line, pde::ViewRecord* view) {
    int32_t id = pde::FindControl(*dialog_, view, line.control);
    if (id == 0) fail(line, "no control \"" + line.control + "\" in the front view");
    return id;
}

namespace {

// Where a command may be used, and what it needs.
enum : unsigned {
    kPaneOnly = 0,
    kInDialog = 1,   // also while a sub-dialog is open
    kNeedsView = 2,  // a front view to act on
};

// How many words a line needs after its command, from the arguments its usage
// names: "[...]" is optional; CONTROL is one word, any other last argument is
// the rest of the line.
struct Shape {
    size_t least = 0, most = 0;
};

// Derives the limits from the usage text: "CONTROL" gives 1 to 1, "CONTROL VALUE" at least 2
// without upper limit, an empty text 0 to 0, and "[cancel [DELAY]]" at least 0 without upper
// limit.
Shape shapeOf(const std::string& arguments) {
    Shape shape;
    std::istringstream in(arguments);
    std::string word, last;
    while (in >> word) {
        // The two counts are equal until an optional word comes. From then on least stays, so a
        // word after an optional one is not required.
        if (word[0] != '[' && shape.least == shape.most) ++shape.least;
        ++shape.most;
        last = word;
    }
    // The last argument may hold blanks and so may count as many words.
    if (shape.most > 0 && last != "CONTROL") shape.most = SIZE_MAX;
    return shape;
}

// Quotes mean nothing here: "two words" in quotes counts as two. That does no harm, because a last
// argument other than CONTROL has no upper limit.
size_t wordCount(const std::string& text) {
    std::istringstream in(text);
    size_t count = 0;
    for (std::string word; in >> word;) ++count;
    return count;
}

}  // namespace

// One entry serves the lookup, the check of place and arguments, and the help text. The method
// gets the front view, which can be null unless the entry asks for kNeedsView.
struct ScriptRunner::Command {
    const char* word;
    const char* arguments;  // as the usage names them
    unsigned where;
    bool (ScriptRunner::*run)(const Line& line, pde::ViewRecord* front);
    const char* help;       // its lines, for --help

    std::string usage() const { return *arguments ? std::string(word) + " " + arguments : word; }
};

// The arguments are more than help text: shapeOf reads them, so changing a bracket or the word
// CONTROL also changes which lines are accepted.
const ScriptRunner::Command ScriptRunner::kCommands[] = {
    {"pane", "NAME", kPaneOnly, &ScriptRunner::pane,
     "show a pane: a plug-in name (Cover), a panel kind, or NAME:KIND\n"
     "(the shown pane is first hidden and saved into the job)"},
    {"set", "CONTROL VALUE", kInDialog | kNeedsView, &ScriptRunner::set,
     "what a click or an entry does: a check box on or off, a pop-up\n"
     "or radio group by choice keyword or title, a text field to the\n"
     "text (rest of the line, \"quotes\" optional), a stepper up or down,\n"
     "a list to a row (its 0-based number or its text)"},
    {"type", "CONTROL TEXT", kInDialog | kNeedsView, &ScriptRunner::type,
     "type into a text field; editing ends with the next action"},
    {"press", "CONTROL", kInDialog | kNeedsView, &ScriptRunner::press,
     "press a button (or any control that holds no value)"},
    {"select", "CONTROL ROW", kInDialog | kNeedsView, &ScriptRunner::select, "click row ROW (0-based) of a list"},
    {"enter", "", kInDialog, &ScriptRunner::enter, "press the front dialog's Enter button"},
    {"escape", "", kInDialog, &ScriptRunner::escape, "press the front dialog's Escape button"},
    {"alert", "ANSWER", kInDialog, &ScriptRunner::alert,
     "answer the alert that the previous line raised: a button title\n"
     "or its 0-based index; an alert needs it on the very next line"},
    {"reset", "", kPaneOnly, &ScriptRunner::reset, "the shown pane back to its defaults"},
    {"preset", "FILE", kPaneOnly, &ScriptRunner::preset, "load a preset: job options in cupsParseOptions form"},
    {"show", "", kInDialog | kNeedsView, &ScriptRunner::show,
     "list the front view's controls as drawn: a value's setting, a\n"
     "label's text, a secure field masked (with the size of a picture\n"
     "one shows)"},
    {"summary", "", kPaneOnly, &ScriptRunner::summary, "print each pane's summary"},
    {"detail", "", kPaneOnly, &ScriptRunner::detail, "print the rows of each detail view"},
    {"picture", "CONTROL FILE", kInDialog | kNeedsView, &ScriptRunner::picture,
     "write the picture a picture control of the front view (or a\n"
     "detail view's, by outlet name) shows to FILE as PNG (an error\n"
     "when it shows none)"},
    {"print", "", kPaneOnly, &ScriptRunner::print,
     "press Print: every plug-in is asked, then the job options are\n"
     "written and the dialog closes"},
    {"wait", "[cancel [DELAY]]", kInDialog, &ScriptRunner::wait,
     "press Cancel in the waiting window that the previous line\n"
     "showed (\"wait: TEXT\" is printed when one shows), at once or\n"
     "DELAY seconds (0 to 60, \"0.3\") into the wait, unless it has\n"
     "ended by then; without this line (or with a bare \"wait\") the\n"
     "wait runs to its end"},
};

const ScriptRunner::Command* ScriptRunner::find(const std::string& word) {
    for (const Command& command : kCommands) {
        if (word == command.word) return &command;
    }
    return nullptr;
}

// An unknown word counts as not usable, so while a sub-dialog is open it is reported as such and
// not as unknown.
bool ScriptRunner::usableInDialog(const std::string& word) {
    const Command* command = find(word);
    return command && (command->where & kInDialog);
}

// Puts the text at the given column and indents its further lines to match. With column 24, "
// pane NAME" has 11 characters and gets 13 blanks. A usage that reaches the column gets a single
// blank.
std::string HelpEntry(const std::string& usage, const std::string& text, size_t column) {
    std::string entry = "  " + usage;
    entry += std::string(entry.size() < column ? column - entry.size() : 1, ' ');
    for (char c : text) entry += c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, c);
    return entry + "\n";
}

std::string ScriptHelp() {
    std::string help =
        "Script: one action per line; blank lines and lines starting with # are skipped.\n"
        "CONTROL is a control ID, the settings key bound to it, or its outlet name in the nib.\n"
        "Actions go to the front view: the open sub-dialog, else the shown pane.\n"
        "An action's last argument is the rest of the line, except CONTROL, one word; an action\n"
        "with an argument missing, or with one too many, is an error.\n"
        "\n";
    for (const ScriptRunner::Command& command : ScriptRunner::kCommands)
        help += HelpEntry(command.usage(), command.help, 24);
    return help +
           "\n"
           "A line that opens a sub-dialog runs it modally: the lines after it act on the dialog\n"
           "until one of them closes it (OK or Cancel). A script that ends with a dialog open, or\n"
           "an alert without its answer, is an error: nothing waits for a person.\n"
           "A file the dialog shows the user (a folder to open) is printed as \"show file: PATH\".\n";
}

// Runs one action after checks whose order decides which error is reported: closed dialog, open
// sub-dialog, unknown word, arguments, missing view.
bool ScriptRunner::execute(const Line& line) {
    if (dialog_->IsClosed()) {
        fail(line, "the print dialog is closed");
        return false;
    }
    pde::ViewRecord* front = dialog_->FrontView();
    // A front view other than the shown pane means that a sub-dialog lies over it.
    if (front && front != dialog_->ShownPane() && !usableInDialog(line.command)) {
        fail(line, "\"" + line.command + "\" cannot be used while a dialog is open");
        return false;
    }
    const Command* command = find(line.command);
    if (!command) {
        fail(line, "unknown action \"" + line.command + "\"");
        return false;
    }
    // The methods rely on this check: they read the control, the value or the rest without asking
    // whether the line had enough words.
    if (!takesArguments(*command, line)) return false;
    if ((command->where & kNeedsView) && !front) {
        fail(line, "no pane is shown");
        return false;
    }
    return (this->*command->run)(line, front);
}

bool ScriptRunner::takesArguments(const Command& command, const Line& line) {
    const Shape shape = shapeOf(command.arguments);
    const size_t words = wordCount(line.rest);
    // "press OK" has one word and passes; "press OK now" has two and is refused, since press takes
    // exactly one.
    if (words >= shape.least && words <= shape.most) return true;
    if (shape.most == 0) fail(line, "\"" + line.command + "\" takes no argument");
    else fail(line, "\"" + line.command + "\" is written \"" + command.usage() + "\"");
    return false;
}

// Takes why by reference, which matters: callers fill it in the same argument list, and a copy
// could be made before the dialog call has written the text.
bool ScriptRunner::succeeded(const Line& line, int result, const std::string& why) {
    if (result != 0) fail(line, why);
    // Asks for error_ and not for result, because an alert or a sub-dialog may have failed inside
    // a call that itself returned 0.
    return error_.empty();
}

// Without a colon the kind is "Main"; "Cover:Main" and "Cover" therefore mean the same pane.
bool ScriptRunner::pane(const Line& line, pde::ViewRecord*) {
    std::string name = line.rest, kind = "Main";
    if (size_t colon = name.find(':'); colon != std::string::npos) {
        kind = name.substr(colon + 1);
        name = name.substr(0, colon);
    }
    std::string plugin;
    for (const pde::PluginInfo& p : dialog_->Plugins()) {
        // The name may be that of the plug-in or its panel kind. If several match, the last one
        // counts; if none does, plugin stays empty.
        if (p.pluginName == name || p.panelKind == name) plugin = p.pluginName;
    }
    for (pde::ViewRecord* pane : dialog_->Panes()) {
        pde::ViewInfo info = dialog_->Info(pane);
        if (info.pluginName != plugin || info.kind != kind) continue;
        std::string why;
        return succeeded(line, dialog_->ShowPane(pane, &why), why);
    }
    fail(line, "no pane \"" + line.rest + "\"");
    return false;
}

bool ScriptRunner::set(const Line& line, pde::ViewRecord* front) {
    int32_t id = controlOf(line, front);
    std::string why;
    // With id 0 the dialog is not called at all, and the failure that controlOf recorded stands.
    // The actions below work the same way.
    return id != 0 && succeeded(line, dialog_->SetControl(front, id, line.value, &why), why);
}

bool ScriptRunner::type(const Line& line, pde::ViewRecord* front) {
    int32_t id = controlOf(line, front);
    std::string why;
    return id != 0 && succeeded(line, dialog_->TypeText(front, id, line.value, &why), why);
}

bool ScriptRunner::press(const Line& line, pde::ViewRecord* front) {
    int32_t id = controlOf(line, front);
    std::string why;
    return id != 0 && succeeded(line, dialog_->Press(front, id, &why), why);
}

bool ScriptRunner::select(const Line& line, pde::ViewRecord* front) {
    int32_t id = controlOf(line, front);
    if (id == 0) return false;
    char* end = nullptr;
    long row = strtol(line.value.c_str(), &end, 10);
    // The empty value needs its own test, since strtol reads it as 0; it can come from a pair of
    // quotes with nothing between. For "12x" the end pointer stops at the x. The upper limit keeps
    // the cast to 32 bits from changing the number.
    if (line.value.empty() || *end != '\0' || row < 0 || row > INT32_MAX) {
        fail(line, "a row is a number from 0");
        return false;
    }
    std::string why;
    return succeeded(line, dialog_->SelectRow(front, id, static_cast<int32_t>(row), &why), why);
}

bool ScriptRunner::enter(const Line& line, pde::ViewRecord* front) {
    std::string why;
    // The flag tells Enter (true) from Escape (false).
    return succeeded(line, dialog_->PressKey(front, true, &why), why);
}

bool ScriptRunner::escape(const Line& line, pde::ViewRecord* front) {
    std::string why;
    return succeeded(line, dialog_->PressKey(front, false, &why), why);
}

// An alert or a wait takes its line when it shows (answerAlert, waitShown): one
// that comes here has nothing to act on.
bool ScriptRunner::alert(const Line& line, pde::ViewRecord*) {
    fail(line, "no alert is shown");
    return false;
}

bool ScriptRunner::wait(const Line& line, pde::ViewRecord*) {
    fail(line, "no wait is shown");
    return false;
}

bool ScriptRunner::reset(const Line& line, pde::ViewRecord* front) {
    std::string why;
    int result = dialog_->ResetPane(front, &why);
    // The action is refused while a sub-dialog is open, so front is the shown pane or null. For
    // null the message is replaced by one that says what is missing.
    return succeeded(line, result, front ? why : "no pane is shown");
}

bool ScriptRunner::preset(const Line& line, pde::ViewRecord*) {
    std::string text, problem;
    // The path is the whole rest of the line, so it may hold blanks.
    if (!ReadScriptFile(line.rest, kMaxPresetBytes, &text, &problem)) {
        fail(line, "cannot read the preset " + line.rest + ": " + problem);
        return false;
    }
    // Gives no result to test here. Errors that the dialog gathers while loading are found by
    // checkDialogErrors once execute has returned.
    dialog_->LoadPreset(pde::ParseJobOptions(text));
    return true;
}

bool ScriptRunner::show(const Line&, pde::ViewRecord* front) {
    showControls(front);
    return true;
}

bool ScriptRunner::picture(const Line& line, pde::ViewRecord* front) {
    // Detail views are searched first, so an outlet name found there hides a control of the same
    // name in the front view. No failure is recorded yet when they have none.
    const pde::Control* control = detailControl(line.control);
    if (!control) {
        int32_t id = controlOf(line, front);
        if (id == 0) return false;
        PDEControlDataRef data = PDEControlDataGetByID(dialog_->Info(front).table, id);
        control = data ? data->control : nullptr;
    }
    if (!control || !control->picture) {
        fail(line, "the control shows no picture");
        return false;
    }
    if (line.value.empty() || !pde::WritePNGFile(*control->picture, unquoted(line.value))) {
        fail(line, "cannot write the picture to \"" + line.value + "\"");
        return false;
    }
    out_ << "picture " << control->picture->width << "x" << control->picture->height << "\n";
    return true;
}

bool ScriptRunner::print(const Line& line, pde::ViewRecord*) {
    // A negative result means that printing is not possible now, 1 that the job was printed; the
    // rest counts as cancelled.
    int r = dialog_->Print();
    if (r < 0) {
        fail(line, "cannot print now");
        return false;
    }
    // Checked before the outcome is written, so that "printed" does not appear for a job during
    // which the dialog reported an error.
    if (!checkDialogErrors(line)) return false;
    if (r == 1) {
        printed_ = true;
        cancelled_ = false;
        // The options are taken from the settings at this moment and kept as text in jobOptions_.
        jobOptions_ = pde::FormatJobOptions(dialog_->PrintSettings()->build());
        out_ << "printed\n";
    } else {
        cancelled_ = true;
        out_ << "the print was cancelled\n";
    }
    // A cancelled print is no error: the script goes on and may print again.
    return true;
}

// Returns the index of the button to press, or -1 after a failure. The alert is written out in any
// case, so the output shows it even when the script has no answer.
int ScriptRunner::answerAlert(const pde::AlertRequest& alert) {
    out_ << "alert: " << alert.message;
    if (!alert.informative.empty()) out_ << " (" << alert.informative << ")";
    out_ << "\n";
    // After an earlier failure no more lines are used up, and the first error stays the one
    // reported.
    if (!error_.empty()) return -1;
    Line line;
    if (!next(&line) || line.command != "alert") {
        fail("the alert \"" + alert.message + "\" got no answer (an \"alert\" line must follow)");
        return -1;
    }
    const std::string& answer = line.rest;
    // At most three digits count as an index, which keeps stoi in range. A longer number, or an
    // index with no button, is compared with the titles below, so a button titled "2024" can still
    // be chosen.
    if (!answer.empty() && answer.find_first_not_of("0123456789") == std::string::npos && answer.size() < 4) {
        int index = std::stoi(answer);
        if (index < static_cast<int>(alert.buttons.size())) return index;
    }
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        // Titles match without regard to case, and the first match wins.
        if (strcasecmp(alert.buttons[i].c_str(), answer.c_str()) == 0) return static_cast<int>(i);
    }
    fail(line, "the alert has no button \"" + answer + "\"");
    return -1;
}

void ScriptRunner::waitShown(pde::WaitingRun& wait) {
    out_ << "wait: " << wait.Text() << "\n";
    if (!error_.empty()) return;
    // Reading the next line moves both positions, so both are kept to allow going back. If
    // currentLine_ stayed ahead, a later failure without a Line would name the wrong line.
    const size_t before = next_, lineBefore = currentLine_;
    Line line;
    if (!next(&line) || line.command != "wait") {
        next_ = before;  // not for this wait: the line stays for later
        currentLine_ = lineBefore;
        return;
    }
    // A bare "wait" is used up here and lets the wait run to its end.
    if (line.rest.empty()) return;
    double delay = 0;
    // For "wait cancel 0.3" the control is "cancel" and the value "0.3"; an empty value means no
    // delay.
    if (line.control != "cancel" || !delayOf(line.value, &delay)) {
        fail(line, "\"wait\" takes nothing, \"cancel\" or \"cancel SECONDS\" (0 to 60)");
        return;
    }
    if (!wait.Cancellable()) {
        fail(line, "this wait cannot be cancelled");
        return;
    }
    // With a delay of 0 the wait is not asked, and the cancel follows at once.
    if (delay > 0 && wait.EndsWithin(delay)) return;  // over before the press: nothing to cancel
    out_ << "wait: cancel\n";
    wait.Cancel();
}

void ScriptRunner::waitEnded(const pde::WaitingRun&) { out_ << "wait: over\n"; }

// Writes the path and reports success; no folder is opened.
bool ScriptRunner::showFileInFolder(const std::string& path) {
    out_ << "show file: " << path << "\n";
    return true;
}

// Runs inside the action that opened the sub-dialog and takes the lines that follow until one
// closes it. Run then goes on after that line. On a failure it returns with the dialog still open,
// and error_ makes the outer loops end as well. A dialog opened from this one nests in the same
// way.
void ScriptRunner::runModal(pde::ModalRun& run) {
    pde::ViewInfo info = dialog_->Info(run.View());
    std::string name = info.pluginName + ":" + info.kind + (info.variant.empty() ? "" : " " + info.variant);
    out_ << "dialog: " << name << "\n";
    while (!run.Closed()) {
        if (!error_.empty()) return;
        Line line;
        // No further line can close the dialog, so the loop has to end here with an error.
        if (!next(&line)) {
            fail("the script ends while the dialog " + name + " is open");
            return;
        }
        if (!usableInDialog(line.command)) {
            fail(line, "\"" + line.command + "\" cannot be used while the dialog " + name + " is open");
            return;
        }
        // Dialog errors are checked after each line, so that a failure names the line that caused
        // it and not the one that opened the dialog.
        if (!execute(line) || !checkDialogErrors(line)) return;
    }
}

// Writes one line for each control in the order of the table: ID, kind, key, state, value, choices
// and picture size. A table entry may have no control, hence the tests of c throughout.
void ScriptRunner::showControls(pde::ViewRecord* view) {
    pde::ViewInfo info = dialog_->Info(view);
    out_ << "== " << info.pluginName << ":" << info.kind << " " << info.variant << "\n";
    for (int32_t i = 0; i < PDEControlDataTblGetCount(info.table); ++i) {
        PDEControlDataRef d = PDEControlDataGetByIndex(info.table, i);
        pde::Control* c = PDEControlDataControl(d);
        out_ << PDEControlDataID(d) << " " << kindText(PDEControlDataKind(d));
        if (!d->key.empty()) out_ << " " << d->key;
        // Hidden is named before greyed; a control that is both shows as hidden.
        if (c && c->hidden) out_ << " [hidden]";
        else if (c && !c->enabled) out_ << " [greyed]";
        // Null when the setting is not text; such a value is left out of the listing.
        const std::string* setting = d->setting.asString();
        if (PDEControlDataKind(d) == kControlKindStaticText) {
            // A label shows its text, which a view may have written into it (a hint, a result).
            if (c) out_ << " = " << (c->text.empty() ? c->title : c->text);
        } else if (setting && isSecureField(d)) {
            // This branch has to stay before the plain one, else the secret would be written in
            // clear.
            out_ << " = " << ZRChangePasswordMaskString(d->setting).text();
        } else if (setting) {
            out_ << " = " << *setting;
        }
        // The cast gives null for a missing control and for one that is no table, so both skip the
        // rows.
        if (auto* table = dynamic_cast<const pde::TableView*>(c)) {
            // The rows as drawn, "*" before the selected one.
            for (size_t r = 0; r < table->Rows().size(); ++r) {
                out_ << "\n  " << (static_cast<int32_t>(r) == table->SelectedRow() ? "*" : " ") << r << ":";
                for (const pde::Cell& cell : table->Rows()[r].cells) out_ << " [" << cell.text << "]";
            }
        }
        if (c && !c->items.empty()) {
            out_ << " {";
            // The state of such a control is the index of its choice: with state 0 and a greyed
            // second item the list reads {*a b(greyed)}.
            for (size_t k = 0; k < c->items.size(); ++k) {
                out_ << (k ? " " : "") << (static_cast<int32_t>(k) == c->state ? "*" : "") << c->items[k].keyword
                     << (c->items[k].enabled ? "" : "(greyed)");
            }
            out_ << "}";
        }
        if (c && c->picture) out_ << " picture " << c->picture->width << "x" << c->picture->height;
        out_ << "\n";
    }
}

bool ScriptRunner::summary(const Line&, pde::ViewRecord*) {
    // Goes through all panes, not just the shown one.
    for (pde::ViewRecord* pane : dialog_->Panes()) {
        pde::ViewInfo info = dialog_->Info(pane);
        out_ << "== " << dialog_->Title(pane) << " (" << info.pluginName << ":" << info.kind << " " << info.variant
             << ")\n";
        for (const pde::SummaryLine& l : dialog_->Summary(pane)) out_ << l.label << ": " << l.value << "\n";
    }
    return true;
}

bool ScriptRunner::detail(const Line&, pde::ViewRecord*) {
    for (pde::ViewRecord* view : dialog_->DetailViews()) {
        out_ << "== " << dialog_->Info(view).pluginName << " detail\n";
        for (const std::string& row : dialog_->DetailRows(view)) out_ << row << "\n";
    }
    return true;
}

}  // namespace pdehost
