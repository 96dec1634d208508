/*
 * Starts the filter and CUPS's pstops as child processes with the arguments and environment of a
 * CUPS filter, and builds or takes apart the PJL text around a job. runFilter feeds the job on
 * standard input while runPstops hands it over as a file, so the output of the second can serve as
 * input to the first. queueHeader gets its text from a real runFilter call.
 */
#include "FilterRun.h"

#include <dirent.h>

#include <cstring>

#include "zr_paths.h"

namespace filterrun {

const std::string kFilter = std::string(ZR_BINARY_DIR) + "/bin/psToZRNoxPS";
const std::string kPpd = std::string(ZR_PPD_DIR) + "/VELORAN-48Q-5t.ppd";
const std::string kUEL = "\x1b%-12345X";

std::string fixturePath(const std::string& name) { return std::string(ZR_SOURCE_DIR) + "/tests/fixtures/" + name; }
std::string fixture(const std::string& name) { return testsupport::readFile(fixturePath(name)); }

testsupport::RunResult runFilter(const std::string& options, const std::string& job, const std::string& spoolDir) {
    testsupport::RunOptions ro;
    ro.env["PPD"] = kPpd;
    ro.env["TMPDIR"] = spoolDir;
    ro.input = job;
    // No user or title: the header then holds only what the options and rules give.
    return testsupport::run({kFilter, "7", "", "", "1", options}, ro);
}

// The job file stays in the folder after the run, and the next call with that folder overwrites
// it.
testsupport::RunResult runPstops(const std::string& options, const std::string& job, const std::string& folder) {
    std::string path = folder + "/pstops-in.ps";
    testsupport::writeFile(path, job);
    testsupport::RunOptions ro;
    ro.env["PPD"] = kPpd;
    ro.env["TMPDIR"] = folder;
    return testsupport::run({"/usr/lib/cups/filter/pstops", "7", "user", "title", "1", options, path}, ro);
}

// A folder that cannot be opened gives an empty list, just as an empty one does; the names are not
// sorted.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Each rule must bring its own newline, since the language switch follows directly.
std::string header(const std::string& rules) {
    return kUEL + "@PJL JOB\n" + rules + "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
}
std::string queueHeader() {
    // The filter runs once per process for this, and later calls reuse the text.
    static const std::string frame = [] {
        testsupport::TempDir spool;
        const std::string out = runFilter("", "%!PS\n", spool.path()).out;
        const std::string end = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
        size_t at = out.find(end);
        return at == std::string::npos ? std::string("<no header>") : out.substr(0, at + end.size());
    }();
    return frame;
}

std::vector<std::string> headerLines(const std::string& stream) {
    std::vector<std::string> lines;
    const std::string start = kUEL + "@PJL JOB\n";
    // A stream with any other start gives no lines.
    if (stream.rfind(start, 0) != 0) return lines;
    for (size_t at = start.size(); at < stream.size();) {
        size_t end = stream.find('\n', at);
        // A last line without its newline is dropped.
        if (end == std::string::npos) break;
        std::string line = stream.substr(at, end - at + 1);
        if (line.rfind("@PJL ENTER LANGUAGE", 0) == 0) break;
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::string endOfJob() { return kUEL + "@PJL EOJ\n" + kUEL + "\n"; }

}  // namespace filterrun
