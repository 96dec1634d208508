#include "cf/PropertyList.h"

#include "cf/FileIO.h"

#include <plist/plist.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace cf {
namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Deep structures from a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 256;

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
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        Value v = Value::string(s ? s : "");
        free(s);
        return v;
    }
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
            if (!key) break;
            Value e = fromPlist(item, depth + 1);
            std::string k(key);
            free(key);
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

// XML 1.0 cannot carry C0 control characters other than tab, LF and CR, nor
// a NUL: a strict reader would refuse the whole file.
bool xmlSafeText(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

plist_t toPlist(const Value& v, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (v.type()) {
    case Type::String:
    case Type::URL:
        if (!xmlSafeText(*v.asString())) return nullptr;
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
        double s = *v.asDate();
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
            if (!xmlSafeText(k)) { plist_free(d); return nullptr; }
            plist_t n = toPlist(e, depth + 1);
            if (!n) { plist_free(d); return nullptr; }
            plist_dict_set_item(d, k.c_str(), n);
        }
        return d;
    }
    case Type::Null:
        break;
    }
    return nullptr;
}

}  // namespace

Value parsePropertyList(const void* bytes, size_t length) {
    if (!bytes || length == 0 || length > UINT32_MAX) return {};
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
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        constexpr off_t kMaxFile = 64 << 20;  // settings files are small
        if (st.st_size <= kMaxFile) {
            buf.resize(static_cast<size_t>(st.st_size));
            size_t got = 0;
            while (got < buf.size()) {
                ssize_t r = ::read(fd, buf.data() + got, buf.size() - got);
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) break;
                got += static_cast<size_t>(r);
            }
            buf.resize(got);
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
    std::string xml = toXml(v);
    if (xml.empty() || path.empty()) return -1;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return -1;  // a link or a folder

    std::string dir = ".";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());  // O_EXCL: never an existing file or link
    if (fd < 0) return -1;
    bool ok = fchmod(fd, mode) == 0 && writeFully(fd, xml.data(), xml.size()) && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return -1;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

}  // namespace cf
