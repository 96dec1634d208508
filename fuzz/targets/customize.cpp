// The customisation-file loader on the bytes of a property list, and the
// reader of its prepared form on the same bytes (made for a zeroed state of
// the XML, with the bytes as their body).
#include <sys/stat.h>

#include <string>

#include "cf/PropertyList.h"
#include "filter/CustomizeTables.h"
#include "filter/PreparedTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cf::Value customize = cf::parsePropertyList(data, size);
    PsPjlTables tables;
    ossFilterCreatePsPjlTablesFromDictionary(&tables, customize);
    ossFilterFreePsPjlTables(&tables);

    struct stat xml {};
    const std::string head = sSerializePreparedTables(PreparedTables{}, xml);
    const std::string form = head.substr(0, 32) + std::string(reinterpret_cast<const char*>(data), size);
    oParsePreparedTables(form, xml);
    return 0;
}
