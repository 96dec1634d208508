// The SOAP reply decoder: one reply decoded by every row of the reply table.
#include <vector>

#include "quillet/QLTDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < resTableCount; ++i) {
        const QLTResTableRow& row = resTable[i];
        std::vector<unsigned char> record(row.recordSize);
        GetStructFromRes(data, size, row.name, row.item, record.data(), record.size());
    }
    return 0;
}
