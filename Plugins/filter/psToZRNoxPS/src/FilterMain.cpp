#include "filter/FilterMain.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

#include "common/SystemInfo.h"
#include "common/WakeOnLan.h"
#include "filter/CustomizeTables.h"
#include "filter/SecondPass.h"
#include "filter/SpooledPages.h"
#include "pdl/Diagnostics.h"
#include "pdl/FilterGlobals.h"
#include "pdl/JobOptions.h"
#include "pdl/JobView.h"
#include "pdl/PjlWriter.h"
#include "pdl/PsInput.h"
#include "pdl/PsUtil.h"
#include "pdl/SpoolFile.h"
#include "pdl/StreamScanner.h"
#include "zr_paths.h"

namespace {

constexpr const char* kModelFolder = ZR_MODEL_FOLDER;
constexpr const char* kHelperToolPath = ZR_HELPER_TOOL_PATH;
constexpr const char* kHalfTurnName = "Rotate 180 Degrees";

// The CUPS convention for a failed job: one "ERROR:" line on standard error.
void reportJobError(const char* text) { fprintf(stderr, "ERROR: %s\n", text); }

struct JobOptionsHolder {
    int count = 0;
    cups_option_t* options = nullptr;
    ~JobOptionsHolder() {
        if (count > 0) cupsFreeOptions(count, options);
    }
};

constexpr const char* kJobOwnerKey = "com.apple.print.JobInfo.PMJobOwner";
constexpr const char* kJobNameKey = "com.apple.print.JobInfo.PMJobName";

// A job that ends early (cupsd cancels it with SIGTERM; a hang-up, an
// interrupt, a file-size limit reached) must not leave its spool files,
// which hold the PJL header with any secure-print PIN.
extern "C" void onCancel(int) {
    vRemoveSpoolFilesFromSignal();
    _exit(1);
}

// The file-size limit ends the job as a cancel does, and says so.
extern "C" void onFileSizeLimit(int signo) {
    static const char kText[] = "ERROR: The job is larger than the file size limit allows.\n";
    ssize_t ignored = write(STDERR_FILENO, kText, sizeof kText - 1);
    (void)ignored;
    onCancel(signo);
}

// A closed job pipe is a failed write (EPIPE), which ends the job, rather
// than a signal that kills it with its spool files in place.
void installSignalHandlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    // One handler at a time: a second signal waits until the first has
    // removed the files and ended the process.
    for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGXFSZ}) sigaddset(&sa.sa_mask, signo);
    sa.sa_handler = onCancel;
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) sigaction(signo, &sa, nullptr);
    sa.sa_handler = onFileSizeLimit;
    sigaction(SIGXFSZ, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// The print file may be a regular file, a FIFO or a character device;
// anything else (a folder) would read as an empty job.
bool readableKind(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// The rules read the job's owner and title from the job options, which the
// print system here does not fill: CUPS's own user and title arguments
// stand in for them, unless the job gives the value, whole or in pieces
// (key#01, key#02, ...).
void addOwnerAndTitle(char** argv, JobOptionsHolder* opts) {
    const std::pair<const char*, const char*> fallbacks[] = {{kJobOwnerKey, argv[2]}, {kJobNameKey, argv[3]}};
    for (auto [key, value] : fallbacks) {
        const std::string firstPiece = std::string(key) + "#01";
        if (value && *value && !cupsGetOption(key, opts->count, opts->options) &&
            !zrGetOption(firstPiece.c_str(), opts->count, opts->options))
            opts->count = cupsAddOption(key, value, opts->count, &opts->options);
    }
}

void reportProtectedJobRefused(const ProtectedEntry& entry, const std::string& why) {
    reportJobError(("The job asks for " + std::string(entry.what) + " but " + why + ": the job is not printed.").c_str());
}

// A job whose rule lines cannot all be made must not print without them
// when they are what keeps it from the open tray.
bool refuseUnprotectedJob(const JobView& view) {
    const ProtectedEntry* entry = pstUnwritableProtectedEntry(ctrl1st, view.count(), view.options());
    if (!entry) return false;
    reportProtectedJobRefused(*entry, "lacks " + std::string(entry->needs) + ", or the filter's rules cannot send them");
    return true;
}

// The job's first line holds data in front of its own UEL: the device would
// take that data before any rule line could reach it.
constexpr const char* kDataBeforeOwnPjl =
    "its first line holds data in front of its own PJL, where no rule line can reach it";

const char* spoolDirectory() {
    const char* tmp = getenv("TMPDIR");
    return tmp && *tmp ? tmp : ZR_DEFAULT_SPOOL_DIR;
}

// Starts the helper tool for one MAC address and waits for it. Returns false
// when the process cannot fork.
bool wakeDevice(const char* mac, PsInput* input, bool inputIsFile) {
    vFlushJobStream();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (inputIsFile && input) input->close();
        signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored in the tool
        // Standard output is the job stream: the tool must not write into it.
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            if (devnull != STDOUT_FILENO) close(devnull);
        }
        const char* args[] = {kHelperToolPath, "SendMagicPacket_XPC", "NULL", mac, "NULL", "OFF", nullptr};
        execv(kHelperToolPath, const_cast<char* const*>(args));
        _exit(255);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}


struct PpdHolder {
    ~PpdHolder() {
        if (gPpdFileT) ppdClose(gPpdFileT);
        gPpdFileT = nullptr;
    }
};

void writeEndOfJob(bool spool) {
    int flag = spool ? 1 : 0;
    vWrappedFprintf(stdout, kUEL, flag);
    vWrappedFprintf(stdout, "@PJL EOJ\n", flag);
    if (bIsSystemAtLeast_10_5()) {
        vWrappedFprintf(stdout, kUEL, flag);
        vWrappedFprintf(stdout, "\n", flag);
    } else {
        vWrappedFprintf(stdout, "@PJL ECHO EOJ\n", flag);
    }
}

}  // namespace

int psToZRNoxPSMain(int argc, char** argv) {
    static char line[kLineBufferSize];
    static char scratch[kLineBufferSize];
    static char featureKeyword[kPdlNameField];
    memset(line, 0, sizeof line);
    memset(scratch, 0, sizeof scratch);
    memset(featureKeyword, 0, sizeof featureKeyword);

    if (argc != 6 && argc != 7) {
        vDebugMessage("[Filter] - ERROR: psToZRNoxPS job-id user title copies options [file]\n");
        return 1;
    }
    installSignalHandlers();
    std::unique_ptr<PsInput> input;
    const bool inputIsFile = argc == 7;
    if (inputIsFile) {
        input = PsInput::open(argv[6]);
        if (!input) {
            vDebugMessage("ERROR: unable to open print file.");
            reportJobError("Unable to open the print file.");
            return 1;
        }
        if (!readableKind(input->fd())) {
            reportJobError("The print file is not a file that can be read as a job.");
            return 1;
        }
    } else {
        input = std::make_unique<PsInput>(STDIN_FILENO, false);
    }

    StreamScanState state;
    state.reset();

    JobOptionsHolder opts;
    opts.count = cupsParseOptions(argv[5], 0, &opts.options);
    addOwnerAndTitle(argv, &opts);

    PpdHolder ppdHolder;
    const char* ppdPath = getenv("PPD");
    gPpdFileT = ppdPath ? ppdOpenFile(ppdPath) : nullptr;
    if (!gPpdFileT) {
        vDebugMessage("[Filter] - ERROR: ppeOpenFile()\n ");
        reportJobError("Unable to open the PPD file of the queue.");
        return 1;
    }
    vMarkJobOptions(gPpdFileT, opts.count, opts.options);
    // From here on every reader sees the job through its view.
    JobView view;
    view.build(opts.count, opts.options, gPpdFileT);

    // Without its rules the job would lose every choice that only the PJL
    // header carries, its hold for a secure print among them.
    if (ossFilterCreatePsPjlTables(&ctrl1st, kModelFolder) != 0) {
        const std::string text =
            "The filter's rules file " + MyEntryPListPath(kModelFolder) + " cannot be read: the job is not printed.";
        reportJobError(text.c_str());
        return 1;
    }
    if (refuseUnprotectedJob(view)) {
        ossFilterFreePsPjlTables(&ctrl1st);
        return 1;
    }

    // Wake the device before the first byte of the job is read.
    if (bGetWakeOnLan(view.count(), view.options())) {
        for (const char* key : {"DestMainMacAddr", "DestMacAddr"}) {
            const char* given = zrGetOption(key, view.count(), view.options());
            if (!given || !*given) continue;
            // A text that is no MAC address would wake 00:00:00:00:00:00.
            const std::string mac = ZRCanonicalMacAddress(given);
            if (mac.empty()) {
                vDebugMessage(("[Filter] - WARNING: " + std::string(key) + " is not a MAC address\n").c_str());
                continue;
            }
            if (!wakeDevice(mac.c_str(), input.get(), inputIsFile)) {
                vDebugMessage("[Filter] - ERROR: pid < 0\n ");
                return 1;
            }
        }
    }

    ScanJob job;
    job.argv = argv;
    job.count = view.count();
    job.options = view.options();
    job.spool = bSpoolSetting(job.count, job.options);
    job.layoutNup = false;  // the system n-up option only exists before 10.5
    job.rotate180 = bGetRotate180(job.count, job.options);
    job.booklet = iGetBooklet(job.count, job.options);
    job.borderType = iGetPMBorderLine(job.count, job.options);
    job.faces = iGetNupFaces(job.count, job.options);
    job.tablesLoaded = true;
    job.mustNotPrintOpenly = pstProtectedEntryAsked(job.count, job.options) != nullptr;
    job.tables = &ctrl1st;
    const int poster = iGetPoster(job.count, job.options);

    if (job.spool) {
        vCreateSpoolFile(spoolDirectory());
        if (giSpoolHandle < 0) {
            vDebugMessage("ERROR: unable to open print file.");
            reportJobError("Unable to create the spool file.");
            vRemoveSpoolFiles();
            return 1;
        }
    }

    bool lastLineEnded = true;
    // A failed write ends the job: the rest would be lost anyway.
    auto refused = [&] { return state.dataBeforeOwnPjl && job.mustNotPrintOpenly; };
    while (!bStreamWriteFailed() && !bSpoolWriteFailed() && !refused()) {
        // Most of a job is page content that no test of the scanner touches:
        // it goes out as it stands, as many whole lines at once as the input
        // buffer holds.
        if (bStreamScanPassesPlainLines(job, state)) {
            std::string_view plain = input->plainLines();
            if (!plain.empty()) {
                vWrappedFwrite(plain.data(), 1, plain.size(), stdout, job.spool ? 1 : 0);
                input->take(plain.size());
                lastLineEnded = true;
                continue;
            }
        }
        size_t length = sizeof line;
        LineBytes bytes;
        if (!psgetsClassified(line, &length, input.get(), &bytes)) break;
        lastLineEnded = length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r');
        if (state.binary != kNoBinaryBlock) {
            vWrappedFwrite(line, 1, length, stdout, job.spool ? 1 : 0);
            if (strstr(line, state.binary == kDataBlock ? "%%EndData" : "%%EndBinary")) state.binary = kNoBinaryBlock;
            continue;
        }
        state.writeThisLine = true;
        vStreamScanLine(line, &length, scratch, featureKeyword, job, &state, &bytes);
    }

    if (refused()) {
        reportProtectedJobRefused(*pstProtectedEntryAsked(job.count, job.options), kDataBeforeOwnPjl);
        ossFilterFreePsPjlTables(&ctrl1st);
        vRemoveSpoolFiles();
        return 1;
    }
    vStreamScanEnd(job, &state);
    if (state.dataBeforeOwnPjl)
        fputs("WARNING: The print settings are not applied to the data in front of the job's own PJL on its first line.\n",
              stderr);

    // Pages that were asked to turn and did not are said to be printed as they are.
    if (job.rotate180 && state.firstLineSeen && !bHalfTurnWritten())
        vWarnNotLaidOut(kHalfTurnName, "the job has no page setup comments");

    if (state.pjlJobOpened) {
        // The second pass moves whole lines: the end of the job must not
        // share a line with the job's last, unfinished one.
        if (job.spool && !lastLineEnded) vWrappedFprintf(stdout, "\n", 1);
        writeEndOfJob(job.spool);
    }

    if (job.spool) {
        vCloseSpoolFile();
        if (!bSpoolWriteFailed()) {
            if (giCupsBanner)
                vCopySpoolFileThrough();
            else
                vLayOutSpoolFile(job.count, job.options, job.booklet, poster);
        }
        // The layouts turn each page in its place: a job printed as it is
        // is not turned either.
        if (job.rotate180 && pcNotLaidOutBecause() && bHalfTurnWritten())
            vWarnNotLaidOut(kHalfTurnName, pcNotLaidOutBecause());
    }

    bool spoolFailed = bSpoolWriteFailed();
    ossFilterFreePsPjlTables(&ctrl1st);
    vRemoveSpoolFiles();
    bool streamFailed = !vFlushJobStream();
    if (spoolFailed) {
        reportJobError("Unable to write the spool file.");
        return 1;
    }
    if (streamFailed) {
        reportJobError("Unable to write the job stream.");
        return 1;
    }
    return 0;
}
