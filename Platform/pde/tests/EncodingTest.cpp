// The stored form of encoded keys: what the filter decodes, with and
// without the administrator's custom key, and bad input.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/TextUtil.h"
#include "pde/Encoding.h"
#include "pde/Text.h"

namespace {

using pdetest::Str;

class EncodingTest : public pdetest::SessionTest {
protected:
    void SetUp() override {
        WriteEntry({"UserName", "UserKey", "PageNumber"}, {"UserKey"});
        Open();
    }
    cf::Value Encode(const char* key, const cf::Value& text, const cf::Value& custom = {}) {
        return MyCFStringCreateCopyWithEncodeArgument(key, text, custom, session);
    }
    cf::Value Decode(const char* key, const cf::Value& stored, const cf::Value& custom = {}) {
        return MyCFStringCreateCopyWithDecodeArgument(key, stored, custom, session);
    }
};

TEST_F(EncodingTest, ListedKeysStoreTheHexadecimalTheFilterDecodes) {
    const std::string text = "Jürgen";  // UTF-8 bytes, not characters
    cf::Value stored = Encode("UserName", Str(text.c_str()));
    ASSERT_EQ(stored, Str("4AC3BC7267656E"));
    char decoded[64];
    int n = ZRCStringDecode(stored.asString()->c_str(), decoded, static_cast<long>(stored.asString()->size()));
    EXPECT_EQ(std::string(decoded, static_cast<size_t>(n)), text);  // as the filter reads it
    EXPECT_EQ(Decode("UserName", stored), Str(text.c_str()));

    EXPECT_EQ(Encode("JobName", Str("plain")), Str("plain"));  // not listed: unchanged both ways
    EXPECT_EQ(Decode("JobName", Str("plain")), Str("plain"));
    EXPECT_EQ(Encode("UserName", Str("")), Str(""));
    EXPECT_EQ(Encode("UserName", cf::Value()), cf::Value());
}

TEST_F(EncodingTest, DecodingRefusesWhatIsNotAStoredForm) {
    const char* bad[] = {
        "4A4",     // odd length
        "4a4b",    // lowercase: the filter's decoder misreads it
        "4G4B",    // not a digit
        "FF",      // not UTF-8
        "4100",    // a NUL byte
        "C3",      // a cut character
    };
    for (const char* b : bad) EXPECT_EQ(Decode("UserName", Str(b)), cf::Value()) << b;
    EXPECT_EQ(Decode("UserName", cf::Value::integer(4)), cf::Value());
}

TEST_F(EncodingTest, TheCustomKeyEnciphersOnlyAESListedKeys) {
    const cf::Value custom = Str("site key 2024");
    cf::Value stored = Encode("UserKey", Str("s3cret"), custom);
    ASSERT_FALSE(stored.isNull());
    EXPECT_NE(stored, Encode("UserKey", Str("s3cret")));         // not the plain hexadecimal
    EXPECT_EQ(stored, Encode("UserKey", Str("s3cret"), custom));  // deterministic: re-encoding changes nothing
    EXPECT_EQ(stored.asString()->size(), 2 * (16 + 6));           // synthetic IV and cipher text
    EXPECT_EQ(Decode("UserKey", stored, custom), Str("s3cret"));
    EXPECT_EQ(Decode("UserKey", stored, Str("another key")), cf::Value());
    EXPECT_EQ(Decode("UserKey", stored), cf::Value());  // without the key it is no text

    std::string tampered = *stored.asString();
    tampered[tampered.size() - 1] = tampered.back() == '0' ? '1' : '0';
    EXPECT_EQ(Decode("UserKey", Str(tampered.c_str()), custom), cf::Value());

    EXPECT_EQ(Encode("UserName", Str("AB"), custom), Str("4142"));  // encoded but not AES-listed
}

TEST_F(EncodingTest, TheSessionsCustomKeyFollowsAdminPList) {
    EXPECT_EQ(MyCopyCustomEncryptionKeyArgument(session), cf::Value());  // no AdminPList
    SetCustomKey("site key 2024");
    EXPECT_EQ(MyCopyCustomEncryptionKeyArgument(session), Str("site key 2024"));
    SetCustomKey(nullptr);
    EXPECT_EQ(MyCopyCustomEncryptionKeyArgument(session), cf::Value());
}

TEST(CustomKeyCipher, RoundTripsAnyText) {
    for (const std::string& text : std::vector<std::string>{"a", "パスワード", std::string(1000, 'x')}) {
        std::string hex = pde::EncipherWithCustomKey(text, "k");
        std::string back;
        ASSERT_TRUE(pde::DecipherWithCustomKey(hex, "k", &back)) << text;
        EXPECT_EQ(back, text);
    }
    std::string back;
    EXPECT_EQ(pde::EncipherWithCustomKey("a", ""), "");
    EXPECT_FALSE(pde::DecipherWithCustomKey("00", "k", &back));  // shorter than the synthetic IV
}

TEST(Mask, SummariesNeverShowASecret) {
    EXPECT_EQ(ZRChangePasswordMaskString(Str("abc")), Str("********"));
    EXPECT_EQ(ZRChangePasswordMaskString(Str("a much longer password")), Str("********"));
    EXPECT_EQ(ZRChangePasswordMaskString(Str("")), Str(""));
    EXPECT_EQ(ZRChangePasswordMaskString(cf::Value()), cf::Value());
}

}  // namespace
