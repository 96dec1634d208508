// The helper tool's commands: the command word, the arguments it needs, the
// protocol method it calls, how it packs its arguments and prints its reply.
#pragma once

#include <chrono>
#include <string>

#include "helper/XPCProtocol.h"

struct ZRHelperCommand {
    const char* word;        // argument 1, compared exactly
    int argumentCount;       // arguments the command needs, the tool's name included
    ZRHelperMethod method;
    std::string (*buildArgument)(int argc, const char* const* argv);
    const char* resultName;  // printed before "=" and the reply
    bool hexLine;            // the whole line printed as uppercase hexadecimal
};

// The command of a command line; null for an unknown word or too few arguments.
const ZRHelperCommand* ZRFindHelperCommand(int argc, const char* const* argv);

// The result line for a reply, newline included.
std::string ZRHelperResultLine(const ZRHelperCommand& command, const std::string& reply);

// How long the tool waits for the reply: a fixed margin plus the time the
// command itself may take (its time-out argument, or a second per try of an
// address lookup).
std::chrono::milliseconds ZRHelperReplyTimeout(const ZRHelperCommand& command, int argc, const char* const* argv);
