// HelperService's marker parsing and request strings.
#include <string>

#include "common/TextUtil.h"
#include "dnssd/AddressLookup.h"
#include "helper/MacNoxServiceXPC.h"
#include "helper/Markers.h"
#include "helper/RequestText.h"

// Runs the whole input, copied once into a string, through each parser in turn and drops the
// results, so a finding is a crash, a hang or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string argument(reinterpret_cast<const char*>(data), size);
    ZRParseMagicPacketRequest(argument);
    ZRParseEchoRequest(argument);
    ZRMarkedFields fields(argument);
    while (auto field = fields.next(":")) ZRLeadingDecimal(*field);
    // Must follow the loop: it reads from the same object, after next has found no further field.
    ZRLeadingDecimal(fields.rest());
    SplitMarkedFields(argument, {"filePath:", "community:", "oid:", "cancel:"});
    SplitTerminated(argument, "\t", 64);
    PercentUnescape(argument);
    for (const BonjourSplit& split : BonjourSplitPoints(argument)) PercentUnescape(split.name);
    return 0;
}
