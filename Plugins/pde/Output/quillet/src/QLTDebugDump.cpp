/*
 * Masks the secrets in XML texts and, while dumps are switched on, writes the masked text to a
 * file in the debug folder. The switch and the folder share one mutex, so they are read and
 * changed together. A dump copies the folder under the lock, masks the data in its parsed tree, or
 * by text search when it does not parse, and only then writes it.
 */
#include "quillet/QLTDebugDump.h"

#include <mutex>
#include <vector>

#include <pugixml.hpp>

#include "quillet/QLTPrivateFiles.h"
#include "quillet/QLTXmlTree.h"

#ifndef ZR_QUILLET_DEBUG_DUMPS
#define ZR_QUILLET_DEBUG_DUMPS 0
#endif

namespace {

std::mutex gMutex;
bool gOn = ZR_QUILLET_DEBUG_DUMPS != 0;
std::string gFolder = kQLTDebugFolder;

constexpr std::string_view kSecretElements[] = {"Password", "TrackPassword", "AuthKey", "EncryptionWord"};
constexpr std::string_view kMask = "********";

// A namespace prefix is dropped before the comparison, so "x:Password" matches like "Password".
// The rest must be equal in full and in case.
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

namespace {

// Text of a document that did not parse: everything from the first start
// tag of a secret element on is masked, since where it ends is unknown.
std::string maskUnparsed(std::string_view xml) {
    for (size_t lt = xml.find('<'); lt != std::string_view::npos; lt = xml.find('<', lt + 1)) {
        size_t nameEnd = lt + 1;
        while (nameEnd < xml.size() && !endsName(xml[nameEnd])) ++nameEnd;
        if (!isSecret(xml.substr(lt + 1, nameEnd - lt - 1))) continue;
        const size_t gt = xml.find('>', nameEnd);
        // A start tag cut off before its '>' may already carry part of the secret, so the text
        // ends before its '<'.
        if (gt == std::string_view::npos) return std::string(xml.substr(0, lt)) + std::string(kMask);
        if (xml[gt - 1] == '/') continue;  // empty
        return std::string(xml.substr(0, gt + 1)) + std::string(kMask);
    }
    return std::string(xml);
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

}  // namespace

std::string QLTMaskSecrets(std::string_view xml) {
    // The secret is what the parser reads as the element's content (CDATA,
    // entities and all), so it is masked in the tree, not in the text.
    pugi::xml_document doc;
    if (QLTParseXml(xml.data(), xml.size(), &doc) != 0) return maskUnparsed(xml);
    std::vector<pugi::xml_node> secrets;
    // Walks the tree in document order without recursion. A secret element with content is noted
    // but not entered, since all its content goes; nodes are changed only after the walk.
    for (pugi::xml_node n = doc.first_child(); n;) {
        if (n.type() == pugi::node_element && isSecret(n.name()) && n.first_child()) secrets.push_back(n);
        else if (pugi::xml_node child = n.first_child()) {
            n = child;
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
    for (pugi::xml_node secret : secrets) {
        while (secret.first_child()) secret.remove_child(secret.first_child());
        // One text node of fixed length replaces the content, so the mask does not show how long
        // the secret was.
        secret.append_child(pugi::node_pcdata).set_value(std::string(kMask).c_str());
    }
    StringWriter out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.text;
}

// Returns 1 when dumps are off, -1 when the folder cannot be opened, and otherwise the result of
// writeFile. The lock covers only the copy of the settings, so masking and disk work do not hold
// up other threads.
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
