/*
 * Locates print dialog bundles and works out which module and resources folder belong to a bundle.
 * Candidate paths come from the PPD's APDialogExtension attributes, with a scan of the default
 * bundle folder when the PPD yields none. ReadBundleInfo takes a single path and derives the rest
 * from that bundle's Info.plist.
 */
#include "pde/Bundle.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "common/CFUtilities.h"
#include "pde/SettingsFiles.h"
#include "zr_paths.h"

namespace pde {

namespace {

// A missing string comes back empty, so callers test for empty instead of null.
std::string stringIn(const cf::Value& dict, const char* key) {
    cf::Value v = CFDictionaryGetValueWithType(dict, key, kZRTypeString);
    return v.isNull() ? std::string() : *v.asString();
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Stops at one character, so "/" stays "/" and does not become empty.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An installed path as the PPD names it: absolute, no "." or ".." part.
bool isPlainAbsolutePath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    size_t start = 1;
    // Start may equal the size: "/a/" ends with one empty part, which is accepted. "/a/../b" is
    // refused at its second part.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

int ReadBundleInfo(const std::string& bundlePath, BundleInfo* info, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (!info) return -1;
    *info = BundleInfo();
    info->path = withoutTrailingSlash(bundlePath);
    if (!isFolder(info->path)) {
        *error = info->path + ": no bundle there";
        return -1;
    }
    cf::Value plist = ReadPropertyListNoFollow(info->path + "/Contents/Info.plist");
    if (!plist.is(cf::Type::Dictionary)) {
        *error = info->path + ": no readable Contents/Info.plist";
        return -1;
    }
    info->identifier = stringIn(plist, "CFBundleIdentifier");
    info->executable = stringIn(plist, "CFBundleExecutable");
    info->principalClass = stringIn(plist, "NSPrincipalClass");
    // The name is joined into modulePath below, so it has to pass as a single file name first.
    if (info->executable.empty() || !IsSafeFileName(info->executable)) {
        *error = info->path + ": Info.plist names no module (CFBundleExecutable)";
        return -1;
    }
    if (info->principalClass.empty()) {
        *error = info->path + ": Info.plist names no principal class (NSPrincipalClass)";
        return -1;
    }
    // Reached once the checks have passed; after a -1 return the module and resources paths are
    // still as BundleInfo() left them.
    info->modulePath = info->path + "/Contents/Linux/" + info->executable;
    info->resourcesDir = info->path + "/Contents/Resources";
    return 0;
}

std::vector<std::string> BundlePathsOfPPD(const std::string& ppdPath) {
    std::vector<std::string> paths;
    if (ppdPath.empty()) return paths;
    // The owner closes the PPD on each return, so attribute values are copied into strings while
    // it is open.
    std::unique_ptr<ppd_file_t, void (*)(ppd_file_t*)> ppd(ppdOpenFile(ppdPath.c_str()), ppdClose);
    if (!ppd) return paths;
    for (ppd_attr_t* a = ppdFindAttr(ppd.get(), "APDialogExtension", nullptr); a;
         a = ppdFindNextAttr(ppd.get(), "APDialogExtension", nullptr)) {
        std::string path = a->value ? a->value : "";
        if (!isPlainAbsolutePath(path)) continue;
        // The path starts with "/", so it is appended to the root without a separator.
        paths.push_back(ZR_ROOT + withoutTrailingSlash(path));
    }
    return paths;
}

std::vector<std::string> BundlesInFolder(const std::string& folder) {
    std::vector<std::string> paths;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return paths;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // The length test keeps a bare ".pde" out, and the dot test skips hidden entries.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pde") == 0 && name[0] != '.')
            paths.push_back(folder + "/" + name);
    }
    closedir(dir);
    // readdir gives no particular order; sorting makes the result repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> BundlePathsForPPD(const std::string& ppdPath) {
    std::vector<std::string> paths = BundlePathsOfPPD(ppdPath);
    // The folder is also used when the PPD cannot be opened or names only paths that were refused.
    return paths.empty() ? BundlesInFolder(ZR_PDE_BUNDLE_DIR) : paths;
}

}  // namespace pde
