/*
 * Builds shared icon references from a path, a numeric code or both.
 */
#include "pde/Objects.h"

namespace pde {
View::~View() = default;
}  // namespace pde

pde::IconRef GetIconRefArgument(const char* name, const char* folder, const char* subfolder, uint32_t code) {
    std::string path;
    // The folders count only when there is a name, so a folder alone with code 0 gives null.
    if (name && *name) {
        if (folder) path += folder;
        if (subfolder) path += subfolder;
        path += name;
    }
    if (path.empty() && code == 0) return nullptr;
    return std::make_shared<const pde::Icon>(pde::Icon{path, code});
}

pde::IconRef GetSystemIconRefArgument(uint32_t code) {
    if (code == 0) return nullptr;
    return std::make_shared<const pde::Icon>(pde::Icon{"", code});
}
