/*
 * Maps a command word to a table entry that holds its protocol method, argument packer and output
 * form. ZRFindHelperCommand checks the argument count first; the packers and ZRHelperReplyTimeout
 * then index argv without checks of their own, so they must get the same command line that was
 * used for the lookup.
 */
#include "tool/HelperCommands.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "common/TextUtil.h"
#include "helper/Markers.h"

namespace {

constexpr std::chrono::seconds kReplyMargin{30};
// 24 hours, or 86,400,000 ms.
constexpr int64_t kMaxWaitMs = int64_t{24} * 3600 * 1000;

std::string firstArgument(int, const char* const* argv) { return argv[2]; }

std::string plistWrite(int, const char* const* argv) { return std::string(argv[2]) + ":AddURL:END" + argv[3]; }

// argv[5] is required but not packed here; the tool's main reads it to decide whether the result
// line is printed.
std::string magicPacket(int, const char* const* argv) {
    return std::string(argv[2]) + ":ARGipAddressStr:" + argv[3] + ":ARGmacAddressStr:" + argv[4] + ":ARGpasswordStr:";
}

std::string echo(int, const char* const* argv) { return std::string(argv[2]) + ":sIpAddr:END" + argv[3]; }

// With argc 16 the text starts "14:argCount:", then come argv[2] to argv[7], each followed by its
// own marker, and argv[8] to argv[15], each followed by ":arg:". Further arguments are appended
// and counted too.
std::string snmpGet(int argc, const char* const* argv) {
    static constexpr const char* kFieldMarkers[] = {":iType:",        ":cancelFlag:",   ":CancelFileName:",
                                                    ":gSnmpTimeout:", ":gSnmpRetries:", ":rtnCharFlag:"};
    std::string text = std::to_string(argc - 2) + ":argCount:";
    for (std::size_t i = 0; i < std::size(kFieldMarkers); ++i) text += std::string(argv[2 + i]) + kFieldMarkers[i];
    for (int i = 8; i < argc; ++i) text += std::string(argv[i]) + ":arg:";
    return text;
}

std::string cancelFile(int, const char* const* argv) { return std::string(argv[2]) + ":CancelFileName:"; }

// Request argument 7 (the OID) is the last one the service reads.
constexpr int kSnmpArgumentCount = 8 + 8;

// The word and the printed name can differ: PdeGetIpAddress_XPC prints as pdeGetIpAddress_XPC.
constexpr ZRHelperCommand kCommands[] = {
    {"IsFilePathWritable_XPC", 3, &ZRHelperProtocol::isFilePathWritable_XPC, firstArgument, "IsFilePathWritable_XPC",
     false},
    {"WriteDictionaryToPlistFile_XPC", 4, &ZRHelperProtocol::writeDictionaryToPlistFile_XPC, plistWrite,
     "WriteDictionaryToPlistFile_XPC", false},
    {"SendMagicPacket_XPC", 6, &ZRHelperProtocol::sendMagicPacket_XPC, magicPacket, "SendMagicPacket_XPC", false},
    {"SendEchoAndRecvReply_XPC", 4, &ZRHelperProtocol::sendEchoAndRecvReply_XPC, echo, "SendEchoAndRecvReply_XPC",
     false},
    {"PdeSnmpGet_XPC", kSnmpArgumentCount, &ZRHelperProtocol::pdeSnmpGet_XPC, snmpGet, "PdeSnmpGet_XPC", true},
    {"CancelFileWrite_XPC", 3, &ZRHelperProtocol::cancelFileWrite_XPC, cancelFile, "CancelFileWrite_XPC", false},
    {"PdeGetIpAddress_XPC", 3, &ZRHelperProtocol::pdeGetIpAddress_XPC, firstArgument, "pdeGetIpAddress_XPC", false},
};

}  // namespace

// Surplus arguments are accepted. A known word with too few gives null at once, just as an unknown
// word does.
const ZRHelperCommand* ZRFindHelperCommand(int argc, const char* const* argv) {
    if (argc < 2 || !argv[1]) return nullptr;
    for (const auto& command : kCommands)
        if (std::strcmp(argv[1], command.word) == 0) return argc >= command.argumentCount ? &command : nullptr;
    return nullptr;
}

std::string ZRHelperResultLine(const ZRHelperCommand& command, const std::string& reply) {
    std::string line = std::string(command.resultName) + "=" + reply;
    if (command.hexLine) {
        // Two digits for each byte plus the terminator that assign stops at: "A=1" becomes
        // "413D31". The newline is added afterwards and stays plain.
        std::vector<char> hex(2 * line.size() + 1);
        ZRCStringEncode(line.data(), hex.data(), static_cast<long>(line.size()));
        line.assign(hex.data());
    }
    return line + "\n";
}

// An echo time-out of 1500 gives 31,500 ms. An address lookup counts one second per dot, so a name
// with two dots gives 32 s.
std::chrono::milliseconds ZRHelperReplyTimeout(const ZRHelperCommand& command, int, const char* const* argv) {
    int64_t ownMs = 0;
    if (command.method == &ZRHelperProtocol::sendEchoAndRecvReply_XPC) ownMs = ZRLeadingDecimal(argv[3]);
    if (command.method == &ZRHelperProtocol::pdeSnmpGet_XPC) ownMs = ZRLeadingDecimal(argv[5]);
    if (command.method == &ZRHelperProtocol::pdeGetIpAddress_XPC)
        ownMs = 1000 * static_cast<int64_t>(std::count(argv[2], argv[2] + std::strlen(argv[2]), '.'));
    // The cap comes before the margin is added, because a time-out read as INT64_MAX would
    // overflow in the sum.
    return std::chrono::milliseconds(std::min(ownMs, kMaxWaitMs)) + kReplyMargin;
}
