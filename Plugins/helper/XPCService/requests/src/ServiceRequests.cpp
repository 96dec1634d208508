#include "helper/ServiceRequests.h"

// Not built yet: every request answers its failure form.
std::string ZRServiceIsFilePathWritable(const std::string&) { return "FALSE"; }
std::string ZRServiceWriteDictionaryToPlistFile(const std::string&) { return "FALSE"; }
std::string ZRServicePdeSnmpGet(const std::string&) { return "FALSE"; }
std::string ZRServiceCancelFileWrite(const std::string&) { return "FALSE"; }
std::string ZRServicePdeGetIpAddress(const std::string&) { return "FALSE"; }
