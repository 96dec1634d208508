// Files the client keeps for the user alone: saved device certificates and
// the debug dumps. A folder is the user's own (made 0700, owner and mode
// checked, never reached through a symbolic link); files are written 0600,
// atomically, without following a link.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// An owned descriptor of a private folder.
class QLTPrivateFolder {
public:
    // Makes the folder (its parent must exist) when missing and opens it; not
    // open when it is a link, not a folder, not the user's or open to others.
    explicit QLTPrivateFolder(const std::string& path);
    ~QLTPrivateFolder();
    QLTPrivateFolder(const QLTPrivateFolder&) = delete;
    QLTPrivateFolder& operator=(const QLTPrivateFolder&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // Writes name (a safe file name) in the folder; 0, or -1.
    int writeFile(const std::string& name, const void* data, size_t length) const;

private:
    int fd_ = -1;
    std::string path_;
};

// A file name of letters, digits, '.', '-' and '_' only: every other byte
// becomes '_', a leading '.' too; at most 64 bytes; "_" for an empty name.
std::string QLTSafeFileName(std::string_view name);

// The user's folder for saved device certificates: "zr-quillet" in
// $XDG_RUNTIME_DIR when that is set, else "zr-quillet-<uid>" in $TMPDIR or /tmp.
std::string QLTCertificateFolderPath();
