/*
 * Looks up the plist named after the session's product in the plug-in plist folder and gives its
 * dictionary, or null.
 */
#include "pde/ProductInfo.h"

#include "SessionRecord.h"
#include "pde/SettingsFiles.h"

cf::Value PDECoreCopyPDEPlistArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print) return {};
    cf::Value path = pde::ProductFilePath(print->paths.pdePlistDir, print->productName, ".plist");
    return path.asString() ? MyPListCreateDictionaryFromPath(path) : cf::Value();
}
