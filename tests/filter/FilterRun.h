// Running the built filter and CUPS's own pstops as the scheduler would.
#pragma once

#include <string>
#include <vector>

#include "testsupport/Process.h"

namespace filterrun {

extern const std::string kFilter;  // the built filter
extern const std::string kPpd;     // the driver's PPD in the embedded root
extern const std::string kUEL;

// A file under tests/fixtures.
std::string fixturePath(const std::string& name);
std::string fixture(const std::string& name);

// The filter on job (standard input) with the options text, spooling in spoolDir.
testsupport::RunResult runFilter(const std::string& options, const std::string& job, const std::string& spoolDir);
// CUPS's pstops with the driver's PPD, as the queue's chain runs it first.
testsupport::RunResult runPstops(const std::string& options, const std::string& job, const std::string& folder);

// The names in a folder, without "." and "..".
std::vector<std::string> filesIn(const std::string& folder);

// The job stream's PJL frame around a PostScript job.
std::string header(const std::string& rules = "");
// The frame a job gets that names no option with a PJL rule: the lines of
// the shipped queue's defaults, as the filter writes them.
std::string queueHeader();
// The PJL lines between the job's "@PJL JOB" and its language switch.
std::vector<std::string> headerLines(const std::string& stream);
std::string endOfJob();

}  // namespace filterrun
