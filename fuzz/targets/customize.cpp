// The customisation-file loader on the bytes of a property list.
#include "cf/PropertyList.h"
#include "filter/CustomizeTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cf::Value customize = cf::parsePropertyList(data, size);
    PsPjlTables tables;
    ossFilterCreatePsPjlTablesFromDictionary(&tables, customize);
    ossFilterFreePsPjlTables(&tables);
    return 0;
}
