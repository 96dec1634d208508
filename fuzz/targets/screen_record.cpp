// The screen-description record from its settings-file form, and back.
#include <memory>

#include "cf/PropertyList.h"
#include "quillet/QLTMiddleServerDict.h"
#include "quillet/QLTRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cf::Value dict = cf::parsePropertyList(data, size);
    // make_unique value-initialises the record before the conversion fills it.
    auto record = std::make_unique<_MiddleServerSetting>();
    // Zero counts as success; after any other result the record is not converted back.
    if (MyQLTConvertDictToData(dict, record.get()) == 0) {
        cf::Value back;
        MyQLTConvertDataToDict(record.get(), &back);
    }
    return 0;
}
