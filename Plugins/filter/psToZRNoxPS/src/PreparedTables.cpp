/*
 * Stores the option tables built from a customization XML in a binary form beside it, so that a
 * later run can load them without parsing the XML. Writer and Reader define the byte format, and
 * the write and read functions for each structure mirror each other field by field; changing one
 * side alone breaks the form. The size and modification time of the XML are stored near the front,
 * and a form whose stored state differs from the XML now on disk is refused. Failure is reported
 * as false or an empty optional, never as partly read tables.
 */
#include "filter/PreparedTables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cf/FileIO.h"
#include "filter/CustomizeTables.h"

namespace {

// Stands first in every form and is compared before anything else is read. A change of the layout
// needs a new value here, or old forms would be read with the new field order.
constexpr char kMagic[8] = {'Z', 'R', 'R', 'U', 'L', 'E', 'S', '1'};
// A prepared form is a few tens of kilobytes; anything far larger is not one.
constexpr off_t kMaxPreparedSize = 16 << 20;

// Fixed-width little-endian numbers and length-prefixed texts.
class Writer {
public:
    void u8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) {
        // Lowest byte first, whatever the byte order of the machine: 0x01020304 is stored as 04 03
        // 02 01.
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) {
        // Low half first, then the high half, the order in which Reader::i64 puts them together.
        // The shift is done on the unsigned value.
        u32(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    void text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes_ += s;
    }
    void texts(const std::vector<std::string>& list) {
        u32(static_cast<uint32_t>(list.size()));
        for (const std::string& s : list) text(s);
    }
    void raw(const char* p, size_t n) { bytes_.append(p, n); }
    // Moves the buffer out, so the Writer is finished after this call.
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Every read checks what is left; the first one that fails fails the rest.
class Reader {
public:
    explicit Reader(const std::string& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    bool raw(char* out, size_t n) {
        if (!take(n)) return false;
        // take has already advanced p_, so the bytes just granted lie behind it; u8 and text look
        // back in the same way.
        memcpy(out, p_ - n, n);
        return true;
    }
    uint8_t u8() { return take(1) ? static_cast<uint8_t>(p_[-1]) : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() {
        // The two declarators are evaluated from left to right, so the low half is read first.
        const uint64_t low = u32(), high = u32();
        return static_cast<int64_t>(low | (high << 32));
    }
    bool flag() {
        const uint8_t v = u8();
        // Only 0 and 1 are valid; any other byte fails the whole read.
        if (v > 1) ok_ = false;
        return v == 1;
    }
    std::string text() {
        const uint32_t n = u32();
        // The length is checked against the remaining bytes before the string is built, so a
        // damaged length cannot cause a huge allocation.
        if (!take(n)) return {};
        return std::string(p_ - n, n);
    }
    // A count of items that each take at least minItemSize bytes: never more
    // than what is left could hold.
    uint32_t count(size_t minItemSize) {
        const uint32_t n = u32();
        // With 100 bytes left and items of at least 21 bytes, 4 is the highest count accepted.
        // This bounds the vectors that callers size from the result.
        if (ok_ && n > static_cast<size_t>(end_ - p_) / minItemSize) ok_ = false;
        return ok_ ? n : 0;
    }
    std::vector<std::string> texts() {
        // An empty text still takes the 4 bytes of its length.
        std::vector<std::string> list(count(4));
        for (std::string& s : list) s = text();
        return list;
    }

private:
    bool take(size_t n) {
        // Compares lengths instead of computing p_ + n, which could point past the buffer. Once
        // ok_ is false it stays false, so callers may read a whole structure and test ok only at
        // the end.
        if (!ok_ || static_cast<size_t>(end_ - p_) < n) {
            ok_ = false;
            return false;
        }
        p_ += n;
        return true;
    }
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

void writeComplex(Writer& w, const PdlComplexItem& c) {
    w.text(c.item);
    w.text(c.value);
    w.texts(c.arguments);
    w.i32(c.argumentCount);
    w.text(c.templ);
    w.u8(c.hasTemplate);
}

PdlComplexItem readComplex(Reader& r) {
    PdlComplexItem c;
    c.item = r.text();
    c.value = r.text();
    c.arguments = r.texts();
    c.argumentCount = r.i32();
    c.templ = r.text();
    c.hasTemplate = r.flag();
    return c;
}

void writeItem(Writer& w, const PdlSyntaxItem& item) {
    w.i32(item.count);
    w.text(item.value);
    w.texts(item.arguments);
    w.u8(item.hasArguments);
    w.text(item.templ);
    w.u8(item.hasTemplate);
    w.u32(static_cast<uint32_t>(item.complexItems.size()));
    for (const PdlComplexItem& c : item.complexItems) writeComplex(w, c);
}

PdlSyntaxItem readItem(Reader& r) {
    PdlSyntaxItem item;
    item.count = r.i32();
    item.value = r.text();
    item.arguments = r.texts();
    item.hasArguments = r.flag();
    item.templ = r.text();
    item.hasTemplate = r.flag();
    // The smallest complex item takes 21 bytes: five 4-byte fields (three text lengths, a list
    // count and a number) and one flag. A new field in writeComplex changes this number.
    item.complexItems.resize(r.count(21));
    for (PdlComplexItem& c : item.complexItems) c = readComplex(r);
    return item;
}

void writeEntries(Writer& w, const std::vector<PdlEntry>& entries) {
    w.u32(static_cast<uint32_t>(entries.size()));
    for (const PdlEntry& e : entries) {
        w.i32(e.serial);
        w.text(e.optionName);
        w.text(e.featureKeyword);
        w.i32(e.syntaxCount);
        w.u32(static_cast<uint32_t>(e.items.size()));
        for (const PdlSyntaxItem& item : e.items) writeItem(w, item);
    }
}

std::vector<PdlEntry> readEntries(Reader& r) {
    // The smallest entry is five 4-byte fields: two numbers, two text lengths and the item count.
    std::vector<PdlEntry> entries(r.count(20));
    for (PdlEntry& e : entries) {
        e.serial = r.i32();
        e.optionName = r.text();
        e.featureKeyword = r.text();
        e.syntaxCount = r.i32();
        // The smallest syntax item takes 22 bytes: five 4-byte fields and two flags.
        e.items.resize(r.count(22));
        for (PdlSyntaxItem& item : e.items) item = readItem(r);
    }
    return entries;
}

// The state of the XML the form was made of.
void writeState(Writer& w, const struct stat& xml) {
    w.i64(static_cast<int64_t>(xml.st_size));
    w.i64(static_cast<int64_t>(xml.st_mtim.tv_sec));
    w.i64(static_cast<int64_t>(xml.st_mtim.tv_nsec));
}

bool sameState(Reader& r, const struct stat& xml) {
    const int64_t size = r.i64(), seconds = r.i64(), nanoseconds = r.i64();
    // After a failed read the three values may be zeros, so ok is tested before they are compared.
    return r.ok() && size == static_cast<int64_t>(xml.st_size) && seconds == static_cast<int64_t>(xml.st_mtim.tv_sec) &&
           nanoseconds == static_cast<int64_t>(xml.st_mtim.tv_nsec);
}

bool readWholeFile(int fd, std::string* bytes) {
    struct stat st {};
    // The size is checked before the buffer is allocated. Anything but a regular file is refused,
    // since its st_size would not tell how much there is to read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPreparedSize) return false;
    bytes->resize(static_cast<size_t>(st.st_size));
    // A file that gives fewer bytes than fstat reported counts as unreadable.
    return cf::readFully(fd, bytes->data(), bytes->size()) == bytes->size();
}

}  // namespace

std::string sPreparedTablesPath(const std::string& customizePath) { return customizePath + ".prepared"; }

std::string sSerializePreparedTables(const PreparedTables& prepared, const struct stat& xml) {
    Writer w;
    w.raw(kMagic, sizeof kMagic);
    writeState(w, xml);
    w.i32(prepared.result);
    const PsPjlTables& t = prepared.tables;
    writeEntries(w, t.psEntries);
    writeEntries(w, t.pjlEntries);
    w.texts(t.encodeNames);
    w.texts(t.desNames);
    w.texts(t.aesNames);
    w.u8(t.embedEnable);
    return w.take();
}

std::optional<PreparedTables> oParsePreparedTables(const std::string& bytes, const struct stat& xml) {
    Reader r(bytes);
    char magic[sizeof kMagic];
    // The order follows sSerializePreparedTables: magic, state, result, tables. A stale form is
    // turned away here, before its tables are parsed.
    if (!r.raw(magic, sizeof magic) || memcmp(magic, kMagic, sizeof magic) != 0 || !sameState(r, xml))
        return std::nullopt;
    PreparedTables prepared;
    prepared.result = r.i32();
    PsPjlTables& t = prepared.tables;
    t.psEntries = readEntries(r);
    t.pjlEntries = readEntries(r);
    t.encodeNames = r.texts();
    t.desNames = r.texts();
    t.aesNames = r.texts();
    t.embedEnable = r.flag();
    // The single check for all reads above. Bytes left over mean that the layout does not match,
    // so they are refused like a short form.
    if (!r.ok() || !r.atEnd() || (prepared.result != 0 && prepared.result != -1)) return std::nullopt;
    return prepared;
}

bool bWritePreparedTables(const std::string& customizePath) {
    struct stat xml {};
    // Taken before the XML is parsed: if the file changes meanwhile, the form carries the earlier
    // state and sameState refuses it once size or time differ.
    if (stat(customizePath.c_str(), &xml) != 0 || !S_ISREG(xml.st_mode)) return false;
    PreparedTables prepared;
    // The return value is stored, not tested, so a form is written whatever it is; the parser
    // accepts only 0 and -1.
    prepared.result = ossFilterCreatePsPjlTablesFromXml(&prepared.tables, customizePath);
    const std::string bytes = sSerializePreparedTables(prepared, xml);
    // A reader sees the old form or the new one whole, never part of one.
    const std::string path = sPreparedTablesPath(customizePath), temporary = path + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL fails on an existing file, which is why a leftover from an interrupted run is
    // unlinked first.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Synced before the rename, so that the final name does not come to stand for data that has
    // not reached the disk.
    const bool written = cf::writeFully(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed; the rename runs only if everything before it succeeded.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<PreparedTables> oReadPreparedTables(const std::string& customizePath) {
    struct stat xml {};
    // Without the XML there is no state to compare with, so a form left behind on its own is not
    // used.
    if (stat(customizePath.c_str(), &xml) != 0) return std::nullopt;
    const int fd = ::open(sPreparedTablesPath(customizePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    const bool read = readWholeFile(fd, &bytes);
    ::close(fd);
    return read ? oParsePreparedTables(bytes, xml) : std::nullopt;
}
