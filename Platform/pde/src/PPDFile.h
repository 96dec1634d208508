// The opened PPD behind a PPDReference (private to the framework).
#pragma once

typedef struct ppd_file_s ppd_file_t;

namespace pde {

class PPDFile {
public:
    explicit PPDFile(ppd_file_t* ppd) : ppd_(ppd) {}
    PPDFile(const PPDFile&) = delete;
    PPDFile& operator=(const PPDFile&) = delete;
    ~PPDFile();
    ppd_file_t* get() const { return ppd_; }

private:
    ppd_file_t* ppd_;
};

}  // namespace pde
