#include "filter/PreparedTables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "cf/PropertyList.h"
#include "filter/CustomizeTables.h"
#include "testsupport/Process.h"
#include "zr_paths.h"

namespace {

const std::string kCustomize = std::string(ZR_FILTER_CUSTOMIZE_DIR) + "/FilterCustomize.plist";

struct stat stateOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// The same tables: the same prepared bytes for the same file.
std::string formOf(int result, const PsPjlTables& t, const struct stat& st) {
    return sSerializePreparedTables(PreparedTables{result, t}, st);
}

class PreparedRules : public ::testing::Test {
protected:
    // A copy of the driver's customisation file, prepared.
    std::string copyOfTheRules() {
        const std::string xml = dir.path() + "/FilterCustomize.plist";
        testsupport::writeFile(xml, testsupport::readFile(kCustomize));
        EXPECT_TRUE(bWritePreparedTables(xml));
        return xml;
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(PreparedRules, GiveTheTablesOfTheXml) {
    // As installed, and for a copy.
    for (const std::string& xml : {kCustomize, copyOfTheRules()}) {
        SCOPED_TRACE(xml);
        PsPjlTables fromXml, loaded;
        const int xmlResult = ossFilterCreatePsPjlTablesFromXml(&fromXml, xml);
        ASSERT_EQ(xmlResult, 0);
        ASSERT_GT(fromXml.pjlCount(), 10);
        ASSERT_GT(fromXml.psCount(), 0);
        const auto prepared = oReadPreparedTables(xml);
        ASSERT_TRUE(prepared) << "no prepared form next to " << xml;
        EXPECT_EQ(formOf(prepared->result, prepared->tables, stateOf(xml)), formOf(xmlResult, fromXml, stateOf(xml)));
        EXPECT_EQ(ossFilterCreatePsPjlTablesFromPath(&loaded, xml), 0);
        EXPECT_EQ(formOf(0, loaded, stateOf(xml)), formOf(0, fromXml, stateOf(xml)));
    }
    // A file without rules is prepared as one: the loader's -1.
    const std::string empty = dir.path() + "/Empty.plist";
    testsupport::writeFile(empty, cf::toXml(cf::Value::dictionary({})));
    ASSERT_TRUE(bWritePreparedTables(empty));
    PsPjlTables t;
    EXPECT_EQ(ossFilterCreatePsPjlTablesFromPath(&t, empty), -1);
    EXPECT_EQ(oReadPreparedTables(empty)->result, -1);
    EXPECT_FALSE(bWritePreparedTables(dir.path() + "/missing.plist"));
}

TEST_F(PreparedRules, AreNotUsedOnceTheXmlChanged) {
    const std::string xml = copyOfTheRules();
    // Another file in its place: other size and time.
    const cf::Value one = cf::Value::dictionary(
        {{"PDL_Compornents",
          cf::Value::dictionary({{"GENERAL", cf::Value::dictionary({{"JobNameType",
                                                                      cf::Value::dictionary({{"PDL_Type", cf::Value::string("PJL")}})}})}})}});
    testsupport::writeFile(xml, cf::toXml(one));
    EXPECT_FALSE(oReadPreparedTables(xml));
    PsPjlTables t;
    EXPECT_EQ(ossFilterCreatePsPjlTablesFromPath(&t, xml), 0);
    EXPECT_EQ(t.pjlCount(), 1);
    // The same bytes written again: a new time.
    const std::string bytes = testsupport::readFile(xml);
    ASSERT_TRUE(bWritePreparedTables(xml));
    const struct stat before = stateOf(xml);
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, xml.c_str(), times, 0), 0);
    EXPECT_FALSE(oReadPreparedTables(xml));
}

TEST_F(PreparedRules, ABrokenFormIsNoForm) {
    const std::string xml = copyOfTheRules();
    const struct stat st = stateOf(xml);
    const std::string form = testsupport::readFile(sPreparedTablesPath(xml));
    ASSERT_TRUE(oParsePreparedTables(form, st));
    // Cut anywhere, or longer: none of it is used.
    for (size_t n = 0; n < form.size(); n += n < 64 ? 1 : 97) EXPECT_FALSE(oParsePreparedTables(form.substr(0, n), st)) << n;
    EXPECT_FALSE(oParsePreparedTables(form + "x", st));
    // A changed mark or state, a count and a length beyond the bytes (the PS
    // rules' count, the first name's length), a flag that is neither 0 nor 1.
    for (size_t at : {size_t(0), size_t(8), size_t(36), size_t(44)}) {
        std::string broken = form;
        for (size_t i = at; i < at + 4; ++i) broken[i] = '\xff';
        EXPECT_FALSE(oParsePreparedTables(broken, st)) << at;
    }
    std::string flag = form;
    flag.back() = 2;
    EXPECT_FALSE(oParsePreparedTables(flag, st));
    // A form in its place that is not one: the XML is read.
    testsupport::writeFile(sPreparedTablesPath(xml), "not a form");
    PsPjlTables t;
    EXPECT_EQ(ossFilterCreatePsPjlTablesFromPath(&t, xml), 0);
    EXPECT_GT(t.pjlCount(), 10);
}
