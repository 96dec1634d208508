// The page-number list parser, and the job-option forms of what it parsed.
#include <string>

#include "cf/Value.h"
#include "pde/PageNumbers.h"

// Parses the text as a page list, walks its items and builds both string forms, then parses the
// same text again as ranges. Success is judged by the returned handle alone; error is passed in
// but not looked at.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cf::Value text = cf::Value::string(std::string(reinterpret_cast<const char*>(data), size));
    int32_t error = 0;
    PageNumListRef list = PageNumListCreate(text, nullptr, nullptr, &error, nullptr);
    if (list) {
        for (int32_t i = 0; i < PageNumListGetCount(list.get()); ++i) {
            const PageNumItem* item = PageNumListGetItemAtIndex(list.get(), i);
            PageNumItemGetFirstPage(item);
            PageNumItemGetLastPage(item);
        }
        PageNumListCreatePackagedString(list.get());
        cf::Value pieces;
        uint16_t count = 0;
        PageNumListCreateExtendedString(list.get(), &pieces, &count);
    }
    // Comes after the loop because the item pointers were obtained from this list.
    PageNumListRelease(list);
    PageNumListRef ranges = PageNumListCreateRanges(text, nullptr, nullptr, &error, nullptr);
    if (ranges) PageNumListCreatePackagedString(ranges.get());
    return 0;
}
