/*
 * Tests property-list reading and writing, both through files and on bytes held in memory. The
 * fixture gives a test its own temporary folder, and Python's plistlib acts as an independent
 * second reader and writer. Further down, small helpers assemble binary lists by hand, so that
 * malformed, deeply nested and self-referring shapes can be handed to the parser. Such input must
 * give the null value, while the same shapes at modest size must still read.
 */
#include "cf/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/Process.h"

namespace fs = std::filesystem;
using cf::Value;
using namespace std::string_literals;

namespace {

class PropertyListFiles : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return (dir / name).string(); }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    // Collects what the command prints to standard output. The exit status is dropped, and a
    // command that cannot start gives an empty string, so a failure shows up only in the caller's
    // comparison.
    static std::string run(const std::string& cmd) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        return out;
    }
    // Must stay declared before dir, because members are initialised in declaration order and dir
    // is taken from folder.path().
    testsupport::TempDir folder;
    fs::path dir = folder.path();
};

// One value of several types, with nesting. The name holds characters that XML must escape and a
// non-ASCII letter, and the blob holds a zero byte, so faulty escaping or cutting at a NUL would
// break the comparisons.
Value sample() {
    return Value::dictionary({
        {"name", Value::string("A<&>\"é")},
        {"count", Value::integer(-42)},
        {"ratio", Value::real(0.25)},
        {"on", Value::boolean(true)},
        {"blob", Value::data({0x00, 0xFF, 0x10})},
        {"list", Value::array({Value::string("x"), Value::dictionary({{"n", Value::integer(7)}})})},
    });
}

}  // namespace

TEST_F(PropertyListFiles, WrittenFileReadsBackAndPythonAgrees) {
    ASSERT_EQ(cf::writePropertyList(file("s.plist"), sample()), 0);
    EXPECT_EQ(cf::readPropertyList(file("s.plist")), sample());

    struct stat st {};
    ASSERT_EQ(stat(file("s.plist").c_str(), &st), 0);
    // No mode was passed to the write, so this pins the default: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string py = run("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                         "print(d['name'], d['count'], d['ratio'], d['on'], d['blob'].hex(), d['list'][1]['n'])\" " +
                         file("s.plist"));
    // The hexadecimal 00ff10 is the blob 0x00, 0xFF, 0x10 as Python prints it, and the newline
    // comes from print.
    EXPECT_EQ(py, "A<&>\"é -42 0.25 True 00ff10 7\n");
}

TEST_F(PropertyListFiles, ReadsBinaryPropertyLists) {
    run("python3 -c \"import plistlib,sys; plistlib.dump({'k': 'v', 'n': [1, 2.5, False]}, open(sys.argv[1],'wb'), "
        "fmt=plistlib.FMT_BINARY)\" " + file("b.plist"));
    Value v = cf::readDictionary(file("b.plist"));
    ASSERT_FALSE(v.isNull());
    EXPECT_EQ(*v.get("k").asString(), "v");
    EXPECT_EQ(v.get("n"), Value::array({Value::integer(1), Value::real(2.5), Value::boolean(false)}));
}

TEST_F(PropertyListFiles, BrokenOrMissingFilesGiveNoDictionary) {
    put("garbage.plist", "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    put("empty.plist", "");
    // Well-formed, but its root is an array, which readDictionary must turn down as well.
    put("array.plist", "<plist version=\"1.0\"><array><string>a</string></array></plist>");
    // The explicit length keeps all 11 bytes: the 8-byte header and 3 more, too few for the
    // 32-byte trailer that ends a binary list.
    put("binhead.plist", std::string("bplist00\xff\xff\xff", 11));
    std::string deep = "<plist><array>";
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    put("deep.plist", deep);
    for (const char* name : {"garbage.plist", "empty.plist", "array.plist", "binhead.plist", "deep.plist", "none.plist"}) {
        EXPECT_TRUE(cf::readDictionary(file(name)).isNull()) << name;
    }
    EXPECT_TRUE(cf::readDictionary(dir.string()).isNull());  // a folder
}

TEST_F(PropertyListFiles, WriteNeverFollowsASymbolicLink) {
    put("target", "keep");
    // The write has to fail and leave the link's target as it was; checking only the result would
    // miss a target that was emptied first.
    fs::create_symlink(file("target"), file("link.plist"));
    EXPECT_EQ(cf::writePropertyList(file("link.plist"), sample()), -1);
    std::ifstream in(file("target"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(cf::writePropertyList(file("missing/x.plist"), sample()), -1);
    EXPECT_EQ(cf::writePropertyList(file("null.plist"), Value()), -1);
    // The hexadecimal escape runs on through the b, so the text is "a" followed by the byte 0x1B,
    // a control character that XML 1.0 cannot carry. It sits inside an array to show that nested
    // values are checked too.
    Value control = Value::dictionary({{"k", Value::array({Value::string("a\x01b")})}});
    EXPECT_EQ(cf::writePropertyList(file("null.plist"), control), -1);
    // The length argument keeps the NUL in the key; from the bare literal the key would be plain
    // "k" and the write would be valid.
    EXPECT_EQ(cf::writePropertyList(file("null.plist"), Value::dictionary({{std::string("k\0", 2), Value::integer(1)}})), -1);
    EXPECT_FALSE(fs::exists(file("null.plist")));
}

TEST_F(PropertyListFiles, ReplacingAFileLeavesNoTemporaryBehind) {
    ASSERT_EQ(cf::writePropertyList(file("r.plist"), Value::dictionary({{"v", Value::integer(1)}})), 0);
    ASSERT_EQ(cf::writePropertyList(file("r.plist"), Value::dictionary({{"v", Value::integer(2)}}), 0644), 0);
    EXPECT_EQ(*cf::readDictionary(file("r.plist")).get("v").asInteger(), 2);
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    // Only r.plist may remain after two writes; a leftover temporary file would make this 2.
    EXPECT_EQ(entries, 1);
}

namespace {

// A binary property list of the given objects (references 4 bytes, offsets 8).
std::string bplist(const std::vector<std::string>& objects, uint64_t top = 0) {
    // The lowest size bytes of v, highest first: be(0x0102, 4) gives 00 00 01 02.
    auto be = [](uint64_t v, int size) {
        std::string s;
        for (int i = size - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i) & 0xFF);
        return s;
    };
    std::string out = "bplist00", table;
    for (const std::string& o : objects) {
        // The offset is noted before the object is appended, so the first one is 8, just past the
        // header.
        table += be(out.size(), 8);
        out += o;
    }
    const uint64_t tableAt = out.size();
    // After the offset table comes the 32-byte trailer: 6 zero bytes, the offset size, the
    // reference size, then object count, top object and table position at 8 bytes each.
    out += table + std::string(6, '\0') + be(8, 1) + be(4, 1) + be(objects.size(), 8) + be(top, 8) + be(tableAt, 8);
    return out;
}
std::string ref(uint32_t r) { return {char(r >> 24), char(r >> 16 & 0xFF), char(r >> 8 & 0xFF), char(r & 0xFF)}; }
// A dictionary of one key "k" with the given string object.
std::string oneText(const std::string& text) {
    // 0xD1 marks a dictionary of one pair, its key reference before its value reference. 0x50 plus
    // the length marks an ASCII string, which works up to 14 bytes, since 0x5F announces a
    // separate length.
    return bplist({"\xD1" + ref(1) + ref(2), "\x51k", std::string(1, char(0x50 + text.size())) + text});
}
Value parsed(const std::string& bytes) { return cf::parsePropertyList(bytes.data(), bytes.size()); }

}  // namespace

TEST(HostilePropertyLists, NulTextsAndDeepOrSelfReferringNestingGiveNull) {
    const int kDeep = 200000;
    std::string deepXml = "<plist>", deepDict = "<plist>";
    for (int i = 0; i < kDeep; ++i) deepXml += "<array>", deepDict += "<dict><key>k</key>";
    for (int i = 0; i < kDeep; ++i) deepXml += "</array>", deepDict += "<dict/></dict>";
    deepXml += "</plist>", deepDict += "</plist>";

    std::vector<std::string> chain, laughs;
    // Object i is an array holding only object i + 1, and an empty array (0xA0) ends the chain at
    // 200,000 objects.
    for (uint32_t i = 0; i + 1 < kDeep; ++i) chain.push_back("\xA1" + ref(i + 1));
    chain.push_back("\xA0");
    // Each array refers to the next one twice, so 101 small objects describe 2^100 paths; a reader
    // that expands every reference would never finish.
    for (uint32_t i = 0; i < 100; ++i) laughs.push_back("\xA2" + ref(i + 1) + ref(i + 1));
    laughs.push_back("\xA0");

    // The bytes are a std::string, and literals with an embedded NUL carry the s suffix, so the
    // parser gets their full length.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"XML text with a NUL", "<plist><dict><key>k</key><string>a\0b</string></dict></plist>"s},
        {"XML key with a NUL", "<plist><dict><key>k\0z</key><string>a</string></dict></plist>"s},
        {"XML arrays 200,000 deep", deepXml},
        {"XML dictionaries 200,000 deep", deepDict},
        {"binary text with a NUL", oneText("a\0b"s)},
        {"binary key with a NUL", bplist({"\xD1" + ref(1) + ref(2), "\x52k\0"s, "\x51v"})},
        {"binary UTF-16 text with a NUL", bplist({"\xD1" + ref(1) + ref(2), "\x51k", "\x62\0a\0\0"s})},
        {"binary arrays 200,000 deep", bplist(chain)},
        {"binary array holding itself", bplist({"\xA1" + ref(0)})},
        {"binary shared arrays 2^100 wide", bplist(laughs)},
        {"binary reference past the objects", bplist({"\xA1" + ref(7)})},
    };
    for (const Case& c : cases) EXPECT_TRUE(parsed(c.bytes).isNull()) << c.what;

    // The same shapes within bounds still read.
    EXPECT_EQ(parsed(oneText("abc")), Value::dictionary({{"k", Value::string("abc")}}));
    std::vector<std::string> shallow(chain.end() - 200, chain.end());
    // References count from the start of the list, so the 200 objects cut from the chain's end
    // must be renumbered from 0. The last is the empty array and stays as it is.
    for (uint32_t i = 0; i + 1 < shallow.size(); ++i) shallow[i] = "\xA1" + ref(i + 1);
    EXPECT_TRUE(parsed(bplist(shallow)).is(cf::Type::Array));
    EXPECT_TRUE(parsed("<plist><array><array><dict/></array></array></plist>").is(cf::Type::Array));
}

TEST_F(PropertyListFiles, DatesOutsideWhatTheFileHoldsAreKeptAtItsEnds) {
    const double kLast = 2147483647.0, kFirst = -2147483648.0;
    // The first element names its pair type, which gives the bare braces after it their type. The
    // limits are those of a signed 32-bit number, so 1e12 comes back as 2147483647 while 12 is
    // unchanged.
    for (auto [given, kept] : {std::pair{1e12, kLast}, {-1e12, kFirst}, {1e300, kLast}, {12.0, 12.0}}) {
        ASSERT_EQ(cf::writePropertyList(file("d.plist"), Value::dictionary({{"d", Value::date(given)}})), 0) << given;
        EXPECT_EQ(*cf::readDictionary(file("d.plist")).get("d").asDate(), kept) << given;
    }
    // NaN lies at neither end of the range, so the write is refused instead of clamped.
    EXPECT_EQ(cf::writePropertyList(file("n.plist"), Value::dictionary({{"d", Value::date(std::nan(""))}})), -1);
}
