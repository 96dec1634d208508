/*
 * Answers an address lookup with the address behind a "TRUE:uResult.string=" prefix, or "FALSE"
 * when none is found.
 */
#include "helper/RequestText.h"
#include "dnssd/AddressLookup.h"
#include "helper/ServiceRequests.h"

std::string ZRServicePdeGetIpAddress(const std::string& argument) {
    return ReplyOrFalse([&] {
        const auto address = pdeGetIpAddress_XPC(argument);
        return address ? "TRUE:uResult.string=" + *address : std::string("FALSE");
    });
}
