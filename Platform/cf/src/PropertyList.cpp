/*
 * Turns property-list bytes into Value trees and back, with libplist doing the parsing and the XML
 * output. On the way in, the bytes are first scanned by the checker for their format, then
 * libplist builds its tree and fromPlist copies that into Values. On the way out, toPlist builds a
 * libplist tree, toXml prints it and writePropertyList puts the text on disk through a temporary
 * file. Failure travels as a null Value, a null node or an empty string, and one bad element fails
 * the whole list.
 */
#include "cf/PropertyList.h"

#include "cf/FileIO.h"

#include <plist/plist.h>
#include <unistr.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <unistd.h>

namespace cf {
namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Deep structures from a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 256;

// libplist asserts on a text holding a NUL and recurses once per level of
// nesting, so bytes that could do either never reach it.

// An XML property list: no NUL byte, and no deeper nesting than we keep.
bool xmlInputIsSafe(const char* bytes, size_t length) {
    if (memchr(bytes, 0, length)) return false;
    int depth = 0;
    const char* end = bytes + length;
    // The loop has no step of its own: the body moves p past each '<', and past the whole tag for
    // dict and array.
    for (const char* p = bytes; (p = static_cast<const char*>(memchr(p, '<', static_cast<size_t>(end - p))));) {
        ++p;
        const bool closing = p < end && *p == '/';
        if (closing) ++p;
        auto named = [&](const char* name) {
            const size_t n = strlen(name);
            // The strict > keeps p[n] inside the buffer, and the test of that byte keeps a longer
            // name such as "dictx" from counting as "dict".
            return static_cast<size_t>(end - p) > n && memcmp(p, name, n) == 0 &&
                   (p[n] == '>' || p[n] == '/' || p[n] == ' ' || p[n] == '\t' || p[n] == '\n' || p[n] == '\r');
        };
        if (!named("dict") && !named("array")) continue;
        const char* close = static_cast<const char*>(memchr(p, '>', static_cast<size_t>(end - p)));
        if (!close) return false;
        if (closing) {
            --depth;
        } else if (close[-1] != '/' && ++depth > kMaxDepth) {
            return false;
        }
        p = close;
    }
    return true;
}

// A binary property list ("bplist00"): every object reachable from the top
// one no deeper than we keep, no cycle, no text holding a NUL, and no more
// objects once shared ones are counted at each use than kMaxExpanded.
constexpr uint64_t kMaxExpanded = 1 << 20;

// Reads the raw layout of a binary list without copying it: the trailer gives the offset table,
// the table gives each object's place, and the object gives its references. readTrailer must
// succeed first, as the other methods rely on the sizes and limits it has checked.
struct BinaryList {
    const uint8_t* bytes;
    size_t length;
    unsigned offsetSize = 0, refSize = 0;
    uint64_t objects = 0, top = 0, table = 0;

    // Big-endian: the bytes 0x01 0x02 give 258. The caller must have checked that at + size stays
    // in the buffer.
    uint64_t number(size_t at, unsigned size) const {
        uint64_t v = 0;
        for (unsigned i = 0; i < size; ++i) v = v << 8 | bytes[at + i];
        return v;
    }
    bool readTrailer() {
        // 8 bytes of header and 32 of trailer are the least a list can have; a shorter length
        // would wrap in the subtraction below.
        if (length < 8 + 32 || memcmp(bytes, "bplist00", 8) != 0) return false;
        const size_t t = length - 32;
        offsetSize = bytes[t + 6];
        refSize = bytes[t + 7];
        objects = number(t + 8, 8);
        top = number(t + 16, 8);
        table = number(t + 24, 8);
        if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
        if (objects == 0 || top >= objects || table >= t) return false;
        // Dividing avoids the overflow that objects * offsetSize could have. With 10 bytes of
        // table and 2-byte offsets, at most 5 objects pass. This also keeps the per-object vectors
        // in binaryInputIsSafe in proportion to the input.
        return objects <= (t - table) / offsetSize;
    }
    bool offsetOf(uint64_t object, size_t* at) const {
        const uint64_t o = number(static_cast<size_t>(table + object * offsetSize), offsetSize);
        // Objects lie between the 8-byte header and the offset table, so the marker byte at the
        // offset can be read.
        if (o < 8 || o >= table) return false;
        *at = static_cast<size_t>(o);
        return true;
    }
    // The object's element count or byte length, and where its contents start.
    bool sizeOf(size_t at, uint64_t* count, size_t* contents) const {
        const unsigned low = bytes[at] & 0x0F;
        *contents = at + 1;
        // A low half of 0x0F means that an integer object with the real count follows. For 0x5F
        // 0x10 0x14 the size is 1 << 0 = 1 byte, the count is 20 and the contents start at + 3.
        if (low != 0x0F) {
            *count = low;
            return true;
        }
        if (*contents >= table || (bytes[*contents] & 0xF0) != 0x10) return false;
        const unsigned size = 1u << (bytes[*contents] & 0x0F);
        if (size > 8 || *contents + 1 + size > table) return false;
        *count = number(*contents + 1, size);
        *contents += 1 + size;
        return true;
    }
    // The objects an array or dictionary refers to; false for a broken object
    // or a text holding a NUL.
    bool children(uint64_t object, std::vector<uint64_t>* out) const {
        out->clear();
        size_t at = 0;
        if (!offsetOf(object, &at)) return false;
        const unsigned kind = bytes[at] >> 4;
        // Only texts (5 and 6), arrays (A), sets (C) and dictionaries (D) are looked into; an
        // object of another kind is a leaf with no children.
        if (kind != 0x5 && kind != 0x6 && kind != 0xA && kind != 0xC && kind != 0xD) return true;
        uint64_t count = 0;
        size_t contents = 0;
        if (!sizeOf(at, &count, &contents)) return false;
        // Cannot wrap: sizeOf leaves contents at or before the table.
        const uint64_t room = table - contents;
        if (kind == 0x5) return count <= room && !memchr(bytes + contents, 0, static_cast<size_t>(count));
        if (kind == 0x6) {
            // The count is in UTF-16 units of two bytes each.
            if (count > room / 2) return false;
            for (uint64_t i = 0; i < count; ++i)
                if (number(static_cast<size_t>(contents + 2 * i), 2) == 0) return false;
            return true;
        }
        // A dictionary stores all its key references and then as many value references.
        const uint64_t refs = kind == 0xD ? 2 * count : count;
        // count is tested on its own because doubling can wrap: 2^63 entries would make refs 0 and
        // pass the second test.
        if (count > room / refSize || refs > room / refSize) return false;
        for (uint64_t i = 0; i < refs; ++i) {
            const uint64_t ref = number(static_cast<size_t>(contents + i * refSize), refSize);
            // References index the offset table and the vectors of binaryInputIsSafe, so one past
            // the end must stop here.
            if (ref >= objects) return false;
            out->push_back(ref);
        }
        return true;
    }
};

// Walks the object graph from the top, finishing an object only after its children, so that their
// heights and sizes are known when its own are added up.
bool binaryInputIsSafe(const uint8_t* bytes, size_t length) {
    BinaryList list{bytes, length};
    if (!list.readTrailer()) return false;
    // Depth-first with our own stack; each object's height and expanded
    // size are kept once known, so shared objects are walked once.
    enum : uint8_t { kUnseen, kOpen, kDone };
    std::vector<uint8_t> state(static_cast<size_t>(list.objects), kUnseen);
    std::vector<uint32_t> height(static_cast<size_t>(list.objects), 0);
    std::vector<uint64_t> expanded(static_cast<size_t>(list.objects), 0);
    struct Frame {
        uint64_t object;
        std::vector<uint64_t> children;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    auto open = [&](uint64_t object) {
        Frame f{object, {}};
        if (!list.children(object, &f.children)) return false;
        state[object] = kOpen;
        stack.push_back(std::move(f));
        // The top object is at depth 0, so depth 256 means 257 frames.
        return stack.size() <= static_cast<size_t>(kMaxDepth) + 1;
    };
    if (!open(list.top)) return false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.children.size()) {
            // The child is taken and next moved on before open(), which may reallocate the stack
            // and leave f dangling; the loop then fetches the top frame anew.
            const uint64_t child = f.children[f.next++];
            // Open objects are the ancestors still on the stack, so meeting one again means it
            // contains itself.
            if (state[child] == kOpen) return false;  // a cycle
            if (state[child] == kUnseen && !open(child)) return false;
            continue;
        }
        // A leaf has height 0 and size 1. Arrays that each name the next one twice double the size
        // per level: 20 of them over one leaf are 21 objects but expand to 2^21 - 1, which is
        // refused.
        uint32_t h = 0;
        uint64_t size = 1;
        for (uint64_t c : f.children) {
            h = std::max(h, height[c] + 1);
            size += expanded[c];
            // Tested after each addition; as finished sizes are within the limit too, the sum
            // cannot overflow.
            if (size > kMaxExpanded) return false;
        }
        height[f.object] = h;
        expanded[f.object] = size;
        state[f.object] = kDone;
        stack.pop_back();
    }
    // The stack limit alone misses shared objects, which are not walked again. One of height 200
    // seen first near the top and then used 100 levels down makes a depth of 300 that only the
    // heights show.
    return height[list.top] <= static_cast<uint32_t>(kMaxDepth);
}

bool inputIsSafe(const void* bytes, size_t length) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (length >= 8 && memcmp(b, "bplist00", 8) == 0) return binaryInputIsSafe(b, length);
    return xmlInputIsSafe(static_cast<const char*>(bytes), length);
}

// A text with a NUL inside would be cut; the whole list then counts as broken.
Value stringValue(plist_t node) {
    uint64_t n = 0;
    const char* s = plist_get_string_ptr(node, &n);
    if (!s) return Value::string("");
    if (memchr(s, 0, static_cast<size_t>(n))) return {};
    return Value::string(std::string(s, static_cast<size_t>(n)));
}

// Copies a libplist node and everything below it, so the result does not depend on the tree. Null
// means failure, and each container passes it up instead of keeping a partial list.
Value fromPlist(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value::boolean(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value::integer(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value::real(d);
    }
    case PLIST_STRING:
        return stringValue(node);
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_key_val(node, &s);
        Value v = Value::string(s ? s : "");
        free(s);
        return v;
    }
    case PLIST_DATA: {
        char* p = nullptr;
        uint64_t n = 0;
        plist_get_data_val(node, &p, &n);
        // A null pointer gives an empty range, whatever n says.
        Bytes b(reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + (p ? n : 0));
        free(p);
        return Value::data(std::move(b));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value::date(sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
        Array a;
        uint32_t n = plist_array_get_size(node);
        a.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            Value e = fromPlist(plist_array_get_item(node, i), depth + 1);
            if (e.isNull()) return {};
            a.push_back(std::move(e));
        }
        return Value::array(std::move(a));
    }
    case PLIST_DICT: {
        Dictionary d;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null key marks the end of the dictionary.
            if (!key) break;
            Value e = fromPlist(item, depth + 1);
            std::string k(key);
            free(key);
            // The iterator is ours to free on this early way out as well.
            if (e.isNull()) { free(it); return {}; }
            d.insert_or_assign(std::move(k), std::move(e));
        }
        free(it);
        return Value::dictionary(std::move(d));
    }
    default:
        return {};
    }
}

// Builds a tree that the caller must free, or returns null. A finished child belongs to its parent
// once added, so freeing the container on a failure releases the children already in it.
plist_t toPlist(const Value& v, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (v.type()) {
    case Type::String:
    case Type::URL:
        // This check also rules out a NUL, at which c_str() would cut the text.
        if (!isXmlText(*v.asString())) return nullptr;
        return plist_new_string(v.asString()->c_str());
    case Type::Number:
        if (v.isRealNumber()) return plist_new_real(*v.asReal());
        return plist_new_uint(static_cast<uint64_t>(*v.asInteger()));
    case Type::Boolean:
        return plist_new_bool(*v.asBoolean() ? 1 : 0);
    case Type::Data: {
        const Bytes& b = *v.asData();
        return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case Type::Date: {
        // The file keeps whole seconds in 32 bits: later or earlier dates
        // are kept at the last one it can hold.
        double s = *v.asDate();
        // std::clamp lets NaN through, and converting it to an integer is undefined.
        if (std::isnan(s)) return nullptr;
        s = std::clamp(s, static_cast<double>(std::numeric_limits<int32_t>::min()),
                       static_cast<double>(std::numeric_limits<int32_t>::max()));
        // Splits 10.5 into 10 seconds and 500000 microseconds; 3e9 has already been clamped to
        // 2147483647.
        auto sec = static_cast<int32_t>(s);
        return plist_new_date(sec, static_cast<int32_t>((s - sec) * 1e6));
    }
    case Type::Array: {
        plist_t a = plist_new_array();
        for (const Value& e : *v.asArray()) {
            plist_t n = toPlist(e, depth + 1);
            if (!n) { plist_free(a); return nullptr; }
            plist_array_append_item(a, n);
        }
        return a;
    }
    case Type::Dictionary: {
        plist_t d = plist_new_dict();
        for (const auto& [k, e] : *v.asDictionary()) {
            if (!isXmlText(k)) { plist_free(d); return nullptr; }
            plist_t n = toPlist(e, depth + 1);
            if (!n) { plist_free(d); return nullptr; }
            plist_dict_set_item(d, k.c_str(), n);
        }
        return d;
    }
    // A null inside an array or dictionary thus makes the whole value unwritable.
    case Type::Null:
        break;
    }
    return nullptr;
}

}  // namespace

// XML 1.0 carries UTF-8 only, and neither C0 control characters other than
// tab, LF and CR, nor a NUL, nor U+FFFE and U+FFFF: a strict reader would
// refuse the whole file.
bool isXmlText(const std::string& s) {
    if (u8_check(reinterpret_cast<const uint8_t*>(s.data()), s.size()) != nullptr) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        // U+FFFE is EF BF BE and U+FFFF is EF BF BF; clearing the lowest bit matches both at once.
        // U+FFFD, EF BF BD, still passes.
        if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE)
            return false;
    }
    return true;
}

Value parsePropertyList(const void* bytes, size_t length) {
    // libplist takes a 32-bit length, so a longer buffer would be cut by the cast below. The scan
    // has to come before libplist sees the bytes.
    if (!bytes || length == 0 || length > UINT32_MAX || !inputIsSafe(bytes, length)) return {};
    plist_t root = nullptr;
    plist_from_memory(static_cast<const char*>(bytes), static_cast<uint32_t>(length), &root);
    PlistPtr holder(root);
    return fromPlist(root, 0);
}

Value readPropertyList(const std::string& path) { return readPropertyListAt(path, false); }
Value readPropertyListNoFollow(const std::string& path) { return readPropertyListAt(path, true); }

Value readPropertyListAt(const std::string& path, bool noFollow) {
    // O_NONBLOCK: a FIFO in place of the file must not hang the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) return {};
    std::string buf;
    struct stat st {};
    // Asks the open descriptor and not the path, so the file checked is the file read.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        constexpr off_t kMaxFile = 64 << 20;  // settings files are small
        if (st.st_size <= kMaxFile) {
            buf.resize(static_cast<size_t>(st.st_size));
            // Cuts the buffer to what was really read, in case the file shrank meanwhile. A file
            // that is skipped leaves it empty, which parses to null.
            buf.resize(readFully(fd, buf.data(), buf.size()));
        }
    }
    ::close(fd);
    return parsePropertyList(buf.data(), buf.size());
}

Value readDictionary(const std::string& path) {
    Value v = readPropertyList(path);
    return v.is(Type::Dictionary) ? v : Value();
}

std::string toXml(const Value& v) {
    PlistPtr root(toPlist(v, 0));
    if (!root) return {};
    char* xml = nullptr;
    uint32_t n = 0;
    plist_to_xml(root.get(), &xml, &n);
    std::string out(xml ? xml : "", xml ? n : 0);
    free(xml);
    return out;
}

int writePropertyList(const std::string& path, const Value& v, mode_t mode) {
    // Made before the disk is touched, so a value that cannot be written leaves an existing file
    // as it was.
    std::string xml = toXml(v);
    if (xml.empty() || path.empty()) return -1;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return -1;  // a link or a folder

    std::string dir = ".";
    size_t slash = path.rfind('/');
    // "a/b.plist" gives "a", "/b.plist" gives "/", and a bare name keeps ".".
    if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());  // O_EXCL: never an existing file or link
    if (fd < 0) return -1;
    // mkstemp picks its own permissions, so the mode is set explicitly. The fsync comes before the
    // rename so that a crash cannot leave the final name on unwritten data.
    bool ok = fchmod(fd, mode) == 0 && writeFully(fd, xml.data(), xml.size()) && fsync(fd) == 0;
    // close stands first so that it runs even after a failed step; its own error counts too.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return -1;
    }
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place, so a failure here is not reported.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

}  // namespace cf
