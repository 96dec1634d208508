#include "cf/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using cf::Value;

namespace {

class PropertyListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/cf_plist_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    static std::string run(const std::string& cmd) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        if (p) pclose(p);
        return out;
    }
    fs::path dir;
};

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
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string py = run("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                         "print(d['name'], d['count'], d['ratio'], d['on'], d['blob'].hex(), d['list'][1]['n'])\" " +
                         file("s.plist"));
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
    put("array.plist", "<plist version=\"1.0\"><array><string>a</string></array></plist>");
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
    fs::create_symlink(file("target"), file("link.plist"));
    EXPECT_EQ(cf::writePropertyList(file("link.plist"), sample()), -1);
    std::ifstream in(file("target"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(cf::writePropertyList(file("missing/x.plist"), sample()), -1);
    EXPECT_EQ(cf::writePropertyList(file("null.plist"), Value()), -1);
    Value control = Value::dictionary({{"k", Value::array({Value::string("a\x01b")})}});
    EXPECT_EQ(cf::writePropertyList(file("null.plist"), control), -1);
    EXPECT_EQ(cf::writePropertyList(file("null.plist"), Value::dictionary({{std::string("k\0", 2), Value::integer(1)}})), -1);
    EXPECT_FALSE(fs::exists(file("null.plist")));
}

TEST_F(PropertyListFiles, ReplacingAFileLeavesNoTemporaryBehind) {
    ASSERT_EQ(cf::writePropertyList(file("r.plist"), Value::dictionary({{"v", Value::integer(1)}})), 0);
    ASSERT_EQ(cf::writePropertyList(file("r.plist"), Value::dictionary({{"v", Value::integer(2)}}), 0644), 0);
    EXPECT_EQ(*cf::readDictionary(file("r.plist")).get("v").asInteger(), 2);
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}
