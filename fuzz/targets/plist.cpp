// The property-list reader (XML and binary), and the writer on what it read.
#include "cf/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cf::Value value = cf::parsePropertyList(data, size);
    if (value.isNull()) return 0;
    std::string xml = cf::toXml(value);
    if (!xml.empty()) cf::parsePropertyList(xml.data(), xml.size());
    return 0;
}
