#include "quillet/QLTDebugDump.h"

#include <mutex>

#include "quillet/QLTPrivateFiles.h"

#ifndef ZR_QUILLET_DEBUG_DUMPS
#define ZR_QUILLET_DEBUG_DUMPS 0
#endif

namespace {

std::mutex gMutex;
bool gOn = ZR_QUILLET_DEBUG_DUMPS != 0;
std::string gFolder = kQLTDebugFolder;

constexpr std::string_view kSecretElements[] = {"Password", "TrackPassword", "AuthKey", "EncryptionWord"};
constexpr std::string_view kMask = "********";

bool isSecret(std::string_view qualified) {
    size_t colon = qualified.find(':');
    std::string_view local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    for (std::string_view s : kSecretElements) {
        if (local == s) return true;
    }
    return false;
}

bool endsName(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void QLTSetDebugDumps(bool on, const std::string& folder) {
    std::lock_guard lock(gMutex);
    gOn = on;
    gFolder = folder;
}

bool QLTDebugDumpsOn() {
    std::lock_guard lock(gMutex);
    return gOn;
}

std::string QLTMaskSecrets(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    size_t i = 0;
    while (i < xml.size()) {
        size_t lt = xml.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(xml.substr(i));
            break;
        }
        size_t nameStart = lt + 1;
        size_t nameEnd = nameStart;
        while (nameEnd < xml.size() && !endsName(xml[nameEnd])) ++nameEnd;
        std::string_view name = xml.substr(nameStart, nameEnd - nameStart);
        size_t gt = xml.find('>', nameEnd);
        bool startTag = !name.empty() && name[0] != '/' && name[0] != '?' && name[0] != '!';
        if (!startTag || gt == std::string_view::npos || xml[gt - 1] == '/' || !isSecret(name)) {
            size_t next = gt == std::string_view::npos ? xml.size() : gt + 1;
            out.append(xml.substr(i, next - i));
            i = next;
            continue;
        }
        out.append(xml.substr(i, gt + 1 - i));
        std::string close = "</" + std::string(name);
        size_t end = xml.find(close, gt + 1);
        if (gt + 1 < (end == std::string_view::npos ? xml.size() : end)) out.append(kMask);
        if (end == std::string_view::npos) break;
        i = end;
    }
    return out;
}

int mDebugFile(std::string_view data, const std::string& fileName) {
    std::string folderPath;
    {
        std::lock_guard lock(gMutex);
        if (!gOn) return 1;
        folderPath = gFolder;
    }
    QLTPrivateFolder folder(folderPath);
    if (!folder.isOpen()) return -1;
    std::string masked = QLTMaskSecrets(data);
    return folder.writeFile(QLTSafeFileName(fileName), masked.data(), masked.size());
}
