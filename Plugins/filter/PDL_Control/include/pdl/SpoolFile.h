// The spool files of the second pass and the writers every first-pass
// write goes through.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

extern std::string cpSpoolFileAwithPID;  // empty until the names are made
extern std::string cpSpoolFileBwithPID;
extern int giSpoolHandle;  // spool file A, -1 when not open

// Makes both paths in the spool folder with the current process id.
void vCreateSpoolFileName(const char* spoolDir);
// Makes the paths, removes a stale file A, creates A afresh (0600, never
// through a link). The handle stays -1 on failure.
void vCreateSpoolFile(const char* spoolDir);
void vCloseSpoolFile();
// Removes both files when their names were made, and forgets the names.
void vRemoveSpoolFiles();
// The same for a signal handler: unlinks only, allocates nothing.
void vRemoveSpoolFilesFromSignal();

// spool 1: to spool file A; any other value: to the stream.
void vWrappedFwrite(const void* buffer, size_t size, size_t count, FILE* stream, int spool);
void vWrappedFprintf(FILE* stream, const char* text, int spool);
void vWriteSpoolFile(const void* buffer, size_t length);
FILE* openDeallocSpoolFile();

// A write to spool file A or to a stream failed (or spool file A was missing
// when written to) since the job began.
bool bSpoolWriteFailed();
// Spool file A could not be read back by the second pass: the job fails as
// for a failed write.
void vMarkSpoolWriteFailed();
bool bStreamWriteFailed();
void vResetWriteFailures();
// Writes out what is buffered for standard output; false once any write failed.
bool vFlushJobStream();
// Checked writes straight to a stream, for the second pass.
void vStreamWrite(const void* buffer, size_t length, FILE* stream);
void vStreamPrint(FILE* stream, const char* text);
