// The requests that HelperService answers besides wake-on-LAN and echo:
// each takes the method's argument string and gives its reply string.
#pragma once

#include <string>

std::string ZRServiceIsFilePathWritable(const std::string& argument);
std::string ZRServiceWriteDictionaryToPlistFile(const std::string& argument);
std::string ZRServicePdeSnmpGet(const std::string& argument);
std::string ZRServiceCancelFileWrite(const std::string& argument);
std::string ZRServicePdeGetIpAddress(const std::string& argument);
