// Plug-in bundles on disk.
//
//   <Name>.pde/Contents/Info.plist        CFBundleIdentifier, CFBundleExecutable, NSPrincipalClass
//   <Name>.pde/Contents/Linux/<executable> the module; it exports ZRPDERegisterClasses
//   <Name>.pde/Contents/Resources/         the nib (<NibName>.nib) and the string tables
//
// A PPD names the bundles of its queue with *APDialogExtension lines (paths
// of the installed system); without any, the bundles of the system's plug-in
// folder are used.
#pragma once

#include <string>
#include <vector>

namespace pde {

struct BundleInfo {
    std::string path;            // the bundle folder
    std::string identifier;      // CFBundleIdentifier
    std::string executable;      // CFBundleExecutable
    std::string principalClass;  // NSPrincipalClass
    std::string modulePath;      // Contents/Linux/<executable>
    std::string resourcesDir;    // Contents/Resources
};

// Reads a bundle's Info.plist; 0, or -1 with the reason in *error.
int ReadBundleInfo(const std::string& bundlePath, BundleInfo* info, std::string* error);

// The bundle folders a PPD names (*APDialogExtension), below the embedded root.
std::vector<std::string> BundlePathsOfPPD(const std::string& ppdPath);
// The bundle folders (*.pde) in a folder, sorted by name.
std::vector<std::string> BundlesInFolder(const std::string& folder);
// The bundles for a PPD: its own list, else the system's plug-in folder.
std::vector<std::string> BundlePathsForPPD(const std::string& ppdPath);

}  // namespace pde
