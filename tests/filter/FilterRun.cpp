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

testsupport::RunResult runPstops(const std::string& options, const std::string& job, const std::string& folder) {
    std::string path = folder + "/pstops-in.ps";
    testsupport::writeFile(path, job);
    testsupport::RunOptions ro;
    ro.env["PPD"] = kPpd;
    ro.env["TMPDIR"] = folder;
    return testsupport::run({"/usr/lib/cups/filter/pstops", "7", "user", "title", "1", options, path}, ro);
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::string header(const std::string& rules) {
    return kUEL + "@PJL JOB\n" + rules + "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
}
std::string endOfJob() { return kUEL + "@PJL EOJ\n" + kUEL + "\n"; }

}  // namespace filterrun
