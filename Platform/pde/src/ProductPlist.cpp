/*
 * Reads the session product's plist as a dictionary; a missing session, product name or path ends
 * in null before the disk is touched.
 */
#include "pde/ProductPlist.h"

#include "SessionRecord.h"
#include "pde/SettingsFiles.h"

cf::Value PDECoreCopyPDEPlistDictionaryArgument(ZRSession session) {
    pde::PrintSession* print = pde::PrintOf(session);
    if (!print || print->productName.isNull()) return cf::Value();
    cf::Value path = pde::ProductFilePath(print->paths.pdePlistDir, print->productName, ".plist");
    if (path.isNull()) return cf::Value();
    return MyPListCreateDictionaryFromPath(path);
}
