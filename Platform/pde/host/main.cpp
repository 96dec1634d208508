// pde-host: opens the print dialog's plug-in panes without a desktop, runs
// a script of user actions on them and writes the job options they lead to.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Script.h"
#include "cf/PropertyList.h"
#include "pde/Bundle.h"
#include "pde/Dialog.h"
#include "pde/JobOptions.h"
#include "pde/SettingsFiles.h"
#include "zr_paths.h"

namespace {

// Collects the parsed command line. An empty string means the option was not given, and the code
// further down tests for that to choose its defaults. choosePPD also writes to it, filling in ppd
// and queue when they can be derived.
struct Arguments {
    std::string ppd, queue, settings, options, userPrefs, adminPrefs, deviceUri, customInfo, pdePlist, customize,
        pictures, script;
    std::vector<std::string> bundles;
    bool help = false;
};

// Taking the field as a template argument gives each string option its own plain function, which
// fits the store pointer in the table. A repeated option overwrites the earlier value, so the last
// one wins, while addBundle appends.
template <std::string Arguments::*field>
void assign(Arguments* a, const char* value) {
    a->*field = value;
}

void addBundle(Arguments* a, const char* value) { a->bundles.push_back(value); }

void askForHelp(Arguments* a, const char*) { a->help = true; }

// One command-line option: its name, the value it takes (none when empty), where
// the value goes, and its help (none for an alias that is not listed).
struct Option {
    const char* name;
    // Must be an empty string, not null, for an option without a value: usage and parse both read
    // its first character.
    const char* value;
    void (*store)(Arguments* a, const char* value);
    const char* help;
};

// The one place where an option is defined: parse looks names up here and usage prints the entries
// in this order. A new option that takes a string needs a field in Arguments and a row here.
const Option kOptions[] = {
    {"--ppd", "FILE", assign<&Arguments::ppd>, "the queue's PPD"},
    {"--queue", "NAME", assign<&Arguments::queue>,
     "the queue: names its settings files; without --ppd, its PPD is\n"
     "fetched from the CUPS scheduler"},
    {"--bundle", "DIR", addBundle,
     "load this plug-in bundle (repeatable); by default the bundles the\n"
     "PPD names (*APDialogExtension), else every bundle in\n"
     ZR_PDE_BUNDLE_DIR},
    {"--settings", "FILE", assign<&Arguments::settings>,
     "the job's print settings to start from (cupsParseOptions form)"},
    {"--options", "FILE", assign<&Arguments::options>,
     "where the job options go at Print (default: standard output);\n"
     "written with mode 0600, since it holds the encoded secrets"},
    {"--user-prefs", "DIR", assign<&Arguments::userPrefs>,
     "the user's settings folder (default: $HOME" ZR_USER_PREFS_SUBDIR ")"},
    {"--admin-prefs", "DIR", assign<&Arguments::adminPrefs>,
     "the administrator's settings folder (default: " ZR_ADMIN_PREFS_DIR ")"},
    {"--device-uri", "URI", assign<&Arguments::deviceUri>,
     "the queue's device URI, where the device calls go (default: the\n"
     "scheduler's for --queue)"},
    {"--custom-info", "DIR", assign<&Arguments::customInfo>,
     "the folder of the custom information <product>.plist\n"
     "(default: " ZR_CUSTOM_INFO_DIR ")"},
    {"--pde-plist", "DIR", assign<&Arguments::pdePlist>,
     "the folder of the PDE property list <product>.plist\n"
     "(default: " ZR_PDE_PLIST_DIR ")"},
    {"--customize", "FILE", assign<&Arguments::customize>,
     "the filter customisation file: entry dictionary and encode lists"},
    {"--pictures", "DIR", assign<&Arguments::pictures>,
     "the pictures folder, <DIR>/<product>/ (default: " ZR_PICTURE_DIR ")"},
    {"--help", "", askForHelp, "this text"},
    {"-h", "", askForHelp, nullptr},
};

std::string usage() {
    std::string text =
        "Usage: pde-host [options] [SCRIPT]\n"
        "Loads the print-dialog plug-ins of a queue, runs SCRIPT (a file, or standard input\n"
        "when it is absent or \"-\") and writes the job options in cupsParseOptions form.\n"
        "\n"
        "Options:\n";
    for (const Option& option : kOptions) {
        if (!option.help) continue;
        // Joins name and value for the left column, for example "--ppd FILE", or just "--help"
        // when the value is empty.
        std::string name = *option.value ? std::string(option.name) + " " + option.value : option.name;
        text += pdehost::HelpEntry(name, option.help, 22);
    }
    return text +
           "\n"
           "Exit status: 0 done, 1 an error (the message names the script line), 2 a plug-in\n"
           "cancelled the print. A settings file that cannot be read or written is a warning on\n"
           "standard error (\"pde-host: warning: ...\"); the job is printed all the same.\n"
           "\n";
}

// Matches the whole word only, so "--ppd=FILE" is not found and parse reports it as an unknown
// option. The result points into the static table and stays valid.
const Option* findOption(const std::string& name) {
    for (const Option& option : kOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// Walks the words once from left to right and stops at the first error, with *error set. Options
// and the script may come in any order. Asking for help does not end the walk, so a bad word after
// --help is still an error.
bool parse(int argc, char** argv, Arguments* a, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (const Option* option = findOption(arg)) {
            const bool takesValue = *option->value != '\0';
            if (takesValue && i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            // The next word is taken as the value whatever it looks like: "--ppd --help" makes
            // "--help" the PPD path. The increment skips that word in the loop. A handler without
            // a value gets null and must not read it.
            option->store(a, takesValue ? argv[++i] : nullptr);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            *error = "unknown option " + arg;
            return false;
        } else if (a->script.empty()) {
            a->script = arg;
        } else {
            *error = "only one script";
            return false;
        }
    }
    return true;
}

// Keeps blank lines, so an index in the vector still corresponds to a line of the text: "a\n\nb\n"
// gives "a", "" and "b". The final newline adds no extra line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The job options hold the encoded secrets: only the user may read them.
bool writePrivateFile(const std::string& path, const std::string& text) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so the
    // secrets are not written through it to another file. The mode given here applies only when
    // the file is created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0600) == 0;  // an existing file keeps its mode otherwise
    // write may take fewer bytes than asked, so the loop goes on from where it stopped: if 4 of 10
    // bytes were written, the next call starts at offset 4 with 6 left. The loop does not run at
    // all when the mode could not be set.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // close comes first in the condition so that the descriptor is released even after a failed
    // write. Its own failure counts too, since some file systems report a write error only then.
    return ::close(fd) == 0 && ok;
}

// A PPD the dialog can work with: a file that libcups reads as a PPD.
bool readablePPD(const std::string& path, std::string* problem) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        *problem = strerror(errno);
        return false;
    }
    // Checked before the open because opening a pipe, for instance, could block. stat follows
    // symbolic links, so a link to a regular file passes.
    if (!S_ISREG(st.st_mode)) {
        *problem = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (!ppd) {
        int line = 0;
        // Has to be read right after the failed open, because libcups keeps only the status of the
        // last PPD call.
        ppd_status_t status = ppdLastError(&line);
        *problem = std::string("not a PPD: ") + ppdErrorString(status) + " (line " + std::to_string(line) + ")";
        return false;
    }
    ppdClose(ppd);
    return true;
}

// A queue name for the settings files when none is given: the PPD's file name.
std::string queueFromPPD(const std::string& ppd) {
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole string is kept.
    std::string name = ppd.substr(ppd.rfind('/') + 1);
    // Cuts the last extension only: "/ppd/Office.ppd" gives "Office" and "a.ppd.gz" gives "a.ppd".
    // A leading dot is not an extension, so ".ppd" stays whole.
    if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return pde::IsSafeFileName(name) ? name : "pde-host";
}

// The scheduler's copy of a queue's PPD, removed when pde-host ends.
struct FetchedPPD {
    std::string path;
    // Clearing the path makes a second call harmless, so main can remove the file early and the
    // destructor still covers its early returns. Pass this struct by pointer: a copy would delete
    // the same file when it ends.
    void remove() {
        if (!path.empty()) unlink(path.c_str());
        path.clear();
    }
    ~FetchedPPD() { remove(); }
};

// The PPD the dialog opens (from the scheduler when only the queue is named) and
// the queue name: false with the message on standard error.
bool choosePPD(Arguments* args, FetchedPPD* fetched) {
    // A given --ppd wins over the scheduler's, and the queue then only supplies the name. With
    // neither option the path stays empty, the check below is skipped and the dialog starts
    // without a PPD.
    if (args->ppd.empty() && !args->queue.empty()) {
        const char* path = cupsGetPPD(args->queue.c_str());
        if (!path) {
            std::cerr << "pde-host: the scheduler gives no PPD for the queue " << args->queue << "\n";
            return false;
        }
        // Copied at once, because cupsGetPPD returns a buffer that libcups owns and may reuse.
        // Storing it in fetched hands over the duty to delete the file, also when the check below
        // fails.
        fetched->path = args->ppd = path;
    }
    if (args->queue.empty()) args->queue = args->ppd.empty() ? "pde-host" : queueFromPPD(args->ppd);
    std::string problem;
    if (!args->ppd.empty() && !readablePPD(args->ppd, &problem)) {
        std::cerr << "pde-host: the PPD " << args->ppd << " cannot be used: " << problem << "\n";
        return false;
    }
    return true;
}

bool readScript(const Arguments& args, std::string* text) {
    if (args.script.empty() || args.script == "-") {
        std::stringstream s;
        // Empty input sets the fail bit of s, which does no harm: str() still gives an empty text.
        s << std::cin.rdbuf();
        *text = s.str();
        return true;
    }
    std::string problem;
    if (!pdehost::ReadScriptFile(args.script, pdehost::kMaxScriptBytes, text, &problem)) {
        std::cerr << "pde-host: cannot read the script " << args.script << ": " << problem << "\n";
        return false;
    }
    return true;
}

// Starts from the installed folders and replaces only what the command line names. The seal key
// path moves together with its settings folder, so a run with --user-prefs or --admin-prefs uses
// the key kept in that same folder.
pde::Paths pathsFor(const Arguments& args) {
    pde::Paths paths = pde::Paths::Installed();
    if (!args.userPrefs.empty()) {
        paths.userPreferencesDir = args.userPrefs;
        paths.userSealKeyPath = args.userPrefs + "/" ZR_SEAL_KEY_NAME;
    }
    if (!args.adminPrefs.empty()) {
        paths.adminPreferencesDir = args.adminPrefs;
        paths.adminSealKeyPath = args.adminPrefs + "/" ZR_SEAL_KEY_NAME;
    }
    if (!args.customInfo.empty()) paths.customInfoDir = args.customInfo;
    if (!args.pdePlist.empty()) paths.pdePlistDir = args.pdePlist;
    if (!args.customize.empty()) paths.entryPlistPath = args.customize;
    if (!args.pictures.empty()) paths.pictureDir = args.pictures;
    return paths;
}

// The dialog with its bundles, the script run on it: the exit status.
int runDialog(const Arguments& args, const pde::PrintSessionSetup& setup, pdehost::ScriptRunner* runner) {
    int status = 0;
    pde::PrintDialog dialog(setup);
    // The runner keeps this pointer after the dialog is destroyed at the end of the function, so
    // afterwards main may only ask it for stored results such as Printed and JobOptions.
    runner->Attach(&dialog);

    bool explicitBundles = !args.bundles.empty();
    std::vector<std::string> bundles = explicitBundles ? args.bundles : pde::BundlePathsForPPD(args.ppd);
    for (const std::string& bundle : bundles) {
        std::string why;
        int loaded = dialog.LoadBundle(bundle, &why);
        // A bundle named with --bundle must load, or the script is not run and the exit status is
        // 1. A failure among the default bundles is only reported. Either way the loop goes on, so
        // one run shows every bundle that fails.
        if (loaded < 0) {
            std::cerr << "pde-host: " << why << "\n";
            if (explicitBundles) status = 1;
        }
    }
    if (status == 0) {
        pdehost::ScriptRunner::Result result = runner->Run();
        if (result == pdehost::ScriptRunner::kError) {
            std::cerr << "pde-host: " << runner->Error() << "\n";
            status = 1;
        } else if (result == pdehost::ScriptRunner::kCancelled) {
            status = 2;
        }
    }
    // Closed before the lists are read, so that whatever closing adds to them is reported too.
    dialog.Close();
    for (const std::string& w : dialog.Warnings()) std::cerr << "pde-host: warning: " << w << "\n";
    for (const std::string& e : dialog.Errors()) {
        // Only the first error is printed, because it sets status to 1. None is printed when the
        // script has already failed or was cancelled, which keeps that status and its message.
        if (status == 0) std::cerr << "pde-host: " << e << "\n";
        if (status == 0) status = 1;
    }
    return status;
}

bool writeJobOptions(const Arguments& args, const std::string& options) {
    std::string text = options + "\n";
    if (args.options.empty()) {
        std::cout << text;
        return true;
    }
    if (writePrivateFile(args.options, text)) return true;
    std::cerr << "pde-host: cannot write " << args.options << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    std::string error;
    if (!parse(argc, argv, &args, &error)) {
        std::cerr << "pde-host: " << error << "\n" << usage();
        return 1;
    }
    if (args.help) {
        std::cout << usage() << pdehost::ScriptHelp();
        return 0;
    }

    FetchedPPD fetched;
    std::string scriptText;
    // The PPD is settled before the script is read, so a bad queue or PPD ends the run without
    // waiting for standard input.
    if (!choosePPD(&args, &fetched) || !readScript(args, &scriptText)) return 1;

    pde::PrintSessionSetup setup;
    setup.queueName = args.queue;
    setup.ppdPath = args.ppd;
    setup.deviceUri = args.deviceUri;
    setup.paths = pathsFor(args);
    // One set of roots for the whole process: the functions without a session agree with the session.
    pde::Paths::SetProcess(setup.paths);
    if (!args.settings.empty()) {
        std::string text, problem;
        if (!pdehost::ReadScriptFile(args.settings, pdehost::kMaxPresetBytes, &text, &problem)) {
            std::cerr << "pde-host: cannot read the settings " << args.settings << ": " << problem << "\n";
            return 1;
        }
        setup.printSettings = pde::ParseJobOptions(text);
    }

    const bool fromStdin = args.script.empty() || args.script == "-";
    pdehost::ScriptRunner runner(linesOf(scriptText), fromStdin ? "script" : args.script, std::cout);
    // The runner and the dialog refer to each other: the dialog gets its driver through setup, the
    // runner gets the dialog through Attach. The driver must therefore be set before runDialog
    // builds the dialog.
    setup.driver = &runner;
    int status = runDialog(args, setup, &runner);
    fetched.remove();
    // Options are written only after a clean run that printed, so an error reported on closing
    // holds them back even if the script reached its print. A script that ends without printing
    // writes nothing and still exits with 0.
    if (status == 0 && runner.Printed() && !writeJobOptions(args, runner.JobOptions())) status = 1;
    return status;
}
