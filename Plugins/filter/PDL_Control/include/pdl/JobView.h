// The one view of a job's options that every reader of the filter looks
// through. CUPS passes the filter only the options of the job (the fifth
// argument), never the queue's own defaults, which lpadmin and the web
// interface write into the queue's PPD; and Linux applications send the
// standard job attributes (sides, print-color-mode, ...) rather than the
// driver's options. The view holds, key by key:
//   1. every option passed, as given;
//   2. for a driver key the job leaves out, what a standard attribute of
//      the job means for it (kStandardAttributes in JobView.cpp);
//   3. for every other option of the PPD, the queue's choice: its default,
//      or what libcups marked for the job's options (media, say).
// The colour choice is one setting under two keys: SelectColor (the
// driver's) and ColorModel (the one CUPS maps print-color-mode onto); the
// view gives both the same answer.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

// Marks the queue's defaults, then the options passed, in the PPD: what
// JobView::build and the page size readers expect.
void vMarkJobOptions(ppd_file_t* ppd, int count, cups_option_t* passed);

class JobView {
public:
    JobView() = default;
    ~JobView() { clear(); }
    JobView(const JobView&) = delete;
    JobView& operator=(const JobView&) = delete;

    // Builds the view from the options passed and the queue's PPD, whose
    // defaults and the job's options must already be marked; without a PPD
    // the view is the options passed.
    void build(int count, cups_option_t* passed, ppd_file_t* ppd);

    int count() const { return count_; }
    cups_option_t* options() const { return options_; }

private:
    void clear();

    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

// The colour choice (a SelectColor choice) the options passed ask for, by
// the queue's PPD: null when they leave it to the queue's default.
const char* zrRequestedSelectColor(int count, cups_option_t* passed, ppd_file_t* ppd);
