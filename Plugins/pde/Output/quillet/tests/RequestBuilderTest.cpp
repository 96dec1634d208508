/*
 * Builds SOAP requests with MyXMLObject and compares each one with its complete expected text, so
 * element order, empty elements and escaping are all fixed. A builder carries state from one call
 * to the next: the request counter, the operator of the last login, the key from SetAuthKey and
 * the header credentials from SetUserName. CreateXML_Login stores the operator, the caller then
 * supplies the key, and later requests write it. The fixture also collects the log lines, to show
 * that they contain field names without the users' values.
 */
#include "quillet/MyXMLObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quillet/QLTLog.h"
#include "quillet/QLTXmlTree.h"

namespace {

// The envelope of a request, written out by hand.
std::string request(int counter, const std::string& action, const std::string& body, const std::string& minor = "1",
                    const std::string& headerAuth = "") {
    // The action appears in both the opening and the closing tag, and the counter in
    // AppManagementID. Minor defaults to "1" to suit builders made with 3.1, and headerAuth takes
    // its place after AppManagementID. Nothing is escaped here, so expected values have to be
    // passed in with their entities already written.
    return "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "e:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<e:Header><mh31:AppReqHeader xmlns:mh31=\"http://www.zr-veloran.jp/Quillet/Header/Quillet-3-1\">"
           "<ApplicationID>0</ApplicationID><Version><Major>3</Major><Minor>" +
           minor + "</Minor></Version><AppManagementID>" + std::to_string(counter) + "</AppManagementID>" +
           headerAuth +
           "</mh31:AppReqHeader></e:Header>"
           "<e:Body><ms31:" +
           action + " xmlns:ms31=\"http://www.zr-veloran.jp/Quillet/service/Quillet-3-1\">" + body + "</ms31:" +
           action + "></e:Body></e:Envelope>";
}

// What a login writes when no operator is given: the elements are all present, empty where there
// is no text. Language is not included because it comes after TimeOut and only when one is given,
// so tests append it.
const std::string kPublicLogin =
    "<OperatorInfo><UserType>Public</UserType><UserName></UserName><Password></Password><TrackName></TrackName>"
    "<TrackPassword></TrackPassword><ServerIndex>0</ServerIndex></OperatorInfo><TimeOut>10</TimeOut>";

// captureLog has no object to write to, so the lines are gathered in this global. Each one is
// copied into a string and stays valid after the logging call returns.
std::vector<std::string> gLog;
void captureLog(const char* line) { gLog.emplace_back(line); }

class RequestBuilder : public ::testing::Test {
protected:
    // The log is emptied before the sink is set, so a test sees only its own lines. A builder
    // local to the test body is destroyed before TearDown removes the sink, so its last line is
    // still captured.
    void SetUp() override {
        gLog.clear();
        QLTSetLogSink(captureLog);
    }
    void TearDown() override { QLTSetLogSink(nullptr); }
};

// The first request is spelled out in full instead of coming from request(), so the helper is not
// the only authority on the envelope; the second then uses the helper with counter 2. Before any
// login the user type is Public. A depth of 0 means that every element opened was closed again.
TEST_F(RequestBuilder, FirstRequestOfAHandleIsWrittenToTheByte) {
    MyXMLObject builder(3.1);
    auto first = builder.CreateXML_GetAuthCapability("AppReqGetAuthCapability");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first,
              "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "e:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><e:Header>"
              "<mh31:AppReqHeader xmlns:mh31=\"http://www.zr-veloran.jp/Quillet/Header/Quillet-3-1\">"
              "<ApplicationID>0</ApplicationID><Version><Major>3</Major><Minor>1</Minor></Version>"
              "<AppManagementID>1</AppManagementID></mh31:AppReqHeader></e:Header><e:Body>"
              "<ms31:AppReqGetAuthCapability xmlns:ms31=\"http://www.zr-veloran.jp/Quillet/service/Quillet-3-1\">"
              "<OperatorInfo><UserType>Public</UserType></OperatorInfo><TimeOut>10</TimeOut>"
              "</ms31:AppReqGetAuthCapability></e:Body></e:Envelope>");
    EXPECT_EQ(builder.depth(), 0);

    auto second = builder.CreateXML_GetAuthCapability("AppReqGetAuthCapability");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, request(2, "AppReqGetAuthCapability",
                               "<OperatorInfo><UserType>Public</UserType></OperatorInfo><TimeOut>10</TimeOut>"));
}

// One operation with the action and body it should write. The name in what is printed on failure,
// to tell the cases apart.
struct BodyCase {
    const char* what;
    std::function<std::optional<std::string>(MyXMLObject&)> make;
    std::string action;
    std::string body;
};

TEST_F(RequestBuilder, EveryOperationWritesItsBody) {
    // The first number picks the form of the condition: 0 writes the range with start 4 and length
    // 10, 1 writes the number 5, and an unknown 7 leaves ObtainCondition empty. The values that
    // the chosen form does not use are ignored.
    _ObtainCondition offsets{0, {4, 10}, 0};
    _ObtainCondition numbered{1, {0, 0}, 5};
    _ObtainCondition unknown{7, {1, 2}, 3};
    const std::string key = "<OperatorInfo><AuthKey></AuthKey></OperatorInfo>";
    // A missing language is treated in two ways: the middle server request writes an empty
    // Language element, but the login leaves the element out. An item number without a text, such
    // as 9, still produces a request, with an empty RequestItem. The spelling SpecifedNo is part
    // of the expected output and has to stay.
    const BodyCase cases[] = {
        {"middle server setting", [](MyXMLObject& b) { return b.CreateXML_GetMiddleServerSetting("AppReqGetMiddleServerSetting", "ja"); },
         "AppReqGetMiddleServerSetting", "<Language>ja</Language><TimeOut>10</TimeOut>"},
        {"middle server setting, no language", [](MyXMLObject& b) { return b.CreateXML_GetMiddleServerSetting("AppReqGetMiddleServerSetting", nullptr); },
         "AppReqGetMiddleServerSetting", "<Language></Language><TimeOut>10</TimeOut>"},
        {"public login", [](MyXMLObject& b) { return b.CreateXML_Login("AppReqLogin", nullptr, nullptr, "en"); },
         "AppReqLogin", kPublicLogin + "<Language>en</Language>"},
        {"login without language", [](MyXMLObject& b) { return b.CreateXML_Login("AppReqLogin", nullptr, nullptr, nullptr); },
         "AppReqLogin", kPublicLogin},
        {"logout", [](MyXMLObject& b) { return b.CreateXML_Logout("AppReqLogout"); }, "AppReqLogout", key},
        {"encryption setting", [](MyXMLObject& b) { return b.CreateXML_GetPrinterEncryptionSetting("AppReqGetPrinterEncryptionSetting"); },
         "AppReqGetPrinterEncryptionSetting", key},
        {"device info", [](MyXMLObject& b) { return b.CreateXML_GetDeviceInfo("AppReqGetDeviceInfo", 2); },
         "AppReqGetDeviceInfo", key + "<RequestItem>Option</RequestItem>"},
        {"device info detail", [](MyXMLObject& b) { return b.CreateXML_GetDeviceInfoDetail("AppReqGetDeviceInfoDetail", 1); },
         "AppReqGetDeviceInfoDetail", key + "<RequestItem>System</RequestItem>"},
        {"permanent setting 3", [](MyXMLObject& b) { return b.CreateXML_GetDevicePermanentSetting("AppReqGetDevicePermanentSetting", 3); },
         "AppReqGetDevicePermanentSetting", key + "<RequestItem>Authentication</RequestItem>"},
        {"permanent setting 4", [](MyXMLObject& b) { return b.CreateXML_GetDevicePermanentSetting("AppReqGetDevicePermanentSetting", 4); },
         "AppReqGetDevicePermanentSetting", key + "<RequestItem>Print</RequestItem>"},
        {"permanent setting 5", [](MyXMLObject& b) { return b.CreateXML_GetDevicePermanentSetting("AppReqGetDevicePermanentSetting", 5); },
         "AppReqGetDevicePermanentSetting", key + "<RequestItem>HeaderFooter</RequestItem>"},
        {"unknown item", [](MyXMLObject& b) { return b.CreateXML_GetDeviceInfo("AppReqGetDeviceInfo", 9); },
         "AppReqGetDeviceInfo", key + "<RequestItem></RequestItem>"},
        {"file info by offsets", [&](MyXMLObject& b) { return b.CreateXML_GetFileInfo("AppReqGetFileInfo", 6, &offsets); },
         "AppReqGetFileInfo", key + "<RequestItem>TintBlack</RequestItem><ObtainCondition><Type>OffsetList</Type>"
                                    "<OffsetRange><Start>4</Start><Length>10</Length></OffsetRange></ObtainCondition>"},
        {"file info by number", [&](MyXMLObject& b) { return b.CreateXML_GetFileInfo("AppReqGetFileInfo", 7, &numbered); },
         "AppReqGetFileInfo", key + "<RequestItem>Stamp</RequestItem><ObtainCondition><Type>SpecifedNo</Type>"
                                    "<SpecifedNo>5</SpecifedNo></ObtainCondition>"},
        {"file info, unknown condition", [&](MyXMLObject& b) { return b.CreateXML_GetFileInfo("AppReqGetFileInfo", 8, &unknown); },
         "AppReqGetFileInfo", key + "<RequestItem>IccProfile</RequestItem><ObtainCondition></ObtainCondition>"},
        {"file info, no condition", [](MyXMLObject& b) { return b.CreateXML_GetFileInfo("AppReqGetFileInfo", 8, nullptr); },
         "AppReqGetFileInfo", key + "<RequestItem>IccProfile</RequestItem><ObtainCondition></ObtainCondition>"},
    };
    for (const BodyCase& c : cases) {
        // A new builder for each case keeps the counter at 1 and the key empty, so no case depends
        // on the ones before it.
        MyXMLObject builder(3.1);
        auto doc = c.make(builder);
        ASSERT_TRUE(doc) << c.what;
        EXPECT_EQ(*doc, request(1, c.action, c.body)) << c.what;
        EXPECT_EQ(builder.depth(), 0) << c.what;
    }
}

// Follows one builder through six requests, numbered 1 to 6. Login copies the operator into the
// builder and escapes the five XML special characters when writing them. It does not write
// directServerName, which has to be asked for through Common_OperatorInfo.
TEST_F(RequestBuilder, LoginKeepsTheOperatorAndLaterRequestsCarryTheKey) {
    MyXMLObject builder(3.1);
    _OperatorInfo info;
    info.userType = kQLTUserTypeUser;
    info.userName = "a&b<c>";
    info.password = "p\"w'd";
    info.trackName = "dept";
    info.serverIndex = -3;
    info.directServerName = "not sent";
    auto login = builder.CreateXML_Login("AppReqLogin", &info, nullptr, "ja");
    ASSERT_TRUE(login);
    EXPECT_EQ(*login, request(1, "AppReqLogin",
                              "<OperatorInfo><UserType>User</UserType><UserName>a&amp;b&lt;c&gt;</UserName>"
                              "<Password>p&quot;w&apos;d</Password><TrackName>dept</TrackName>"
                              "<TrackPassword></TrackPassword><ServerIndex>-3</ServerIndex></OperatorInfo>"
                              "<TimeOut>10</TimeOut><Language>ja</Language>"));

    // The key comes from the caller and is stored as plain text; escaping happens each time it is
    // written, so "K<1>" appears as K&lt;1&gt; in both this request and the logout.
    builder.SetAuthKey("K<1>");
    auto setting = builder.CreateXML_GetPrinterEncryptionSetting("AppReqGetPrinterEncryptionSetting");
    ASSERT_TRUE(setting);
    EXPECT_EQ(*setting, request(2, "AppReqGetPrinterEncryptionSetting",
                                "<OperatorInfo><AuthKey>K&lt;1&gt;</AuthKey></OperatorInfo>"));

    // The user type stays with the handle; GetAuthCapability writes it.
    auto capability = builder.CreateXML_GetAuthCapability("AppReqGetAuthCapability");
    EXPECT_EQ(*capability, request(3, "AppReqGetAuthCapability",
                                   "<OperatorInfo><UserType>User</UserType></OperatorInfo><TimeOut>10</TimeOut>"));

    auto logout = builder.CreateXML_Logout("AppReqLogout");
    EXPECT_EQ(*logout, request(4, "AppReqLogout", "<OperatorInfo><AuthKey>K&lt;1&gt;</AuthKey></OperatorInfo>"));

    // A second login names only a user: the first login's texts are gone.
    _OperatorInfo next;
    // The fields not set here take their defaults and replace what the first login stored: the
    // server index goes from -3 back to 0 and the password becomes empty. Without that
    // replacement, one user's texts would be sent along with another's name.
    next.userType = kQLTUserTypeAdmin;
    next.userName = "root";
    auto again = builder.CreateXML_Login("AppReqLogin", &next, nullptr, nullptr);
    EXPECT_EQ(*again, request(5, "AppReqLogin",
                              "<OperatorInfo><UserType>Admin</UserType><UserName>root</UserName><Password></Password>"
                              "<TrackName></TrackName><TrackPassword></TrackPassword><ServerIndex>0</ServerIndex>"
                              "</OperatorInfo><TimeOut>10</TimeOut>"));

    // A login without operator information is the public user again.
    auto pub = builder.CreateXML_Login("AppReqLogin", nullptr, nullptr, nullptr);
    EXPECT_EQ(*pub, request(6, "AppReqLogin", kPublicLogin));
}

TEST_F(RequestBuilder, HeaderVersionUserTypeAndHeaderCredentials) {
    MyXMLObject v30(3.0);
    EXPECT_EQ(*v30.CreateXML_Logout("AppReqLogout"),
              request(1, "AppReqLogout", "<OperatorInfo><AuthKey></AuthKey></OperatorInfo>", "0"));
    // Cutting 0.29999... * 10 down to an integer would give 2, so the minor version has to be
    // rounded to arrive at 3.
    MyXMLObject v33(3.3);  // 3.3 - 3 is 0.29999... in binary
    EXPECT_EQ(*v33.CreateXML_Logout("AppReqLogout"),
              request(1, "AppReqLogout", "<OperatorInfo><AuthKey></AuthKey></OperatorInfo>", "3"));

    MyXMLObject builder(3.1);
    _OperatorInfo odd;
    odd.userType = 7;  // no text for it: the element is left out
    // The returned text is not checked, but the call still uses up number 1, so the next request
    // is number 2. It also stores the odd user type, which is why OperatorInfo remains empty in
    // both requests that follow.
    builder.CreateXML_Login("AppReqLogin", &odd, nullptr, nullptr);
    builder.SetUserName("admin", "");  // both are needed
    EXPECT_EQ(*builder.CreateXML_GetAuthCapability("AppReqGetAuthCapability"),
              request(2, "AppReqGetAuthCapability", "<OperatorInfo></OperatorInfo><TimeOut>10</TimeOut>"));
    // With both parts present, the credentials go into the header, escaped like any other text,
    // and the body stays as it was.
    builder.SetUserName("admin", "x&y");
    EXPECT_EQ(*builder.CreateXML_GetAuthCapability("AppReqGetAuthCapability"),
              request(3, "AppReqGetAuthCapability", "<OperatorInfo></OperatorInfo><TimeOut>10</TimeOut>", "1",
                      "<UserName>admin</UserName><Password>x&amp;y</Password>"));
}

// Each bit of the mask selects one element, and the output order is fixed however the mask is
// written: 64 | 1 gives UserType first and DirectServerName second. A selected element with no
// text, such as UserName here, is written empty instead of being skipped.
TEST_F(RequestBuilder, OperatorInfoWritesItsBitsInTableOrder) {
    MyXMLObject builder(3.1);
    _OperatorInfo info;
    info.userType = kQLTUserTypeAdmin;
    info.password = "pw";
    info.serverIndex = 12;
    info.directServerName = "direct";
    builder.CreateXML_Login("AppReqLogin", &info, nullptr, nullptr);
    builder.SetAuthKey("key");
    std::string data;
    builder.Common_OperatorInfo(data, 0xFF);
    EXPECT_EQ(data, "<OperatorInfo><UserType>Admin</UserType><UserName></UserName><Password>pw</Password>"
                    "<TrackName></TrackName><TrackPassword></TrackPassword><ServerIndex>12</ServerIndex>"
                    "<DirectServerName>direct</DirectServerName><AuthKey>key</AuthKey></OperatorInfo>");
    data.clear();
    builder.Common_OperatorInfo(data, 64 | 1);
    EXPECT_EQ(data, "<OperatorInfo><UserType>Admin</UserType><DirectServerName>direct</DirectServerName></OperatorInfo>");
}

// Only the first 63 characters of a longer key are kept, and the rest are dropped without an
// error. Passing null removes the key, after which AuthKey is written as an empty element.
TEST_F(RequestBuilder, KeyIsBoundedAndClearable) {
    MyXMLObject builder(3.1);
    builder.SetAuthKey(std::string(100, 'k').c_str());
    EXPECT_EQ(*builder.CreateXML_Logout("AppReqLogout"),
              request(1, "AppReqLogout", "<OperatorInfo><AuthKey>" + std::string(63, 'k') + "</AuthKey></OperatorInfo>"));
    builder.SetAuthKey(nullptr);
    EXPECT_EQ(*builder.CreateXML_Logout("AppReqLogout"),
              request(2, "AppReqLogout", "<OperatorInfo><AuthKey></AuthKey></OperatorInfo>"));
}

TEST_F(RequestBuilder, LogNamesFieldsButNeverTheirValues) {
    {
        // The builder lives in an inner block so that its destructor has run, and logged
        // "dealloc", before the lines are compared.
        MyXMLObject builder(3.1);
        _OperatorInfo info;
        info.userType = kQLTUserTypeBoxAdmin;
        info.userName = "alice";
        info.password = "s3cret";
        info.trackPassword = "t0ken";
        builder.CreateXML_Login("AppReqLogin", &info, nullptr, "en");
        builder.SetAuthKey("AUTHKEY99");
        builder.CreateXML_Logout("AppReqLogout");
    }
    // Six lines from the login, one from the logout and one from the destructor. The user type is
    // the one field logged with its value, a plain number. Setting the key and writing Language
    // add no line, so a new log call in either place would fail this comparison.
    const std::vector<std::string> expected = {
        "UserType:3",           "OperatorInfo:UserName",      "OperatorInfo:Password",
        "OperatorInfo:TrackName", "OperatorInfo:TrackPassword", "OperatorInfo:ServerIndex",
        "OperatorInfo:AuthKey", "dealloc",
    };
    EXPECT_EQ(gLog, expected);
}

// An action name becomes a tag, so null, an empty name, blanks, quotes and angle brackets all
// produce no document. The counter still reads 1 afterwards, the number that the first accepted
// request will carry.
TEST_F(RequestBuilder, RefusesBadActionNamesAndOddAppendCalls) {
    MyXMLObject builder(3.1);
    EXPECT_FALSE(builder.CreateXML_GetAuthCapability(nullptr));
    EXPECT_FALSE(builder.CreateXML_GetAuthCapability(""));
    EXPECT_FALSE(builder.CreateXML_GetAuthCapability("AppReq x=\"1\""));
    EXPECT_FALSE(builder.CreateXML_Logout("Bad<Name"));
    EXPECT_EQ(builder.requestCounter(), 1);  // nothing was sent

    std::string data;
    // The arguments are an opening tag, a value and a closing tag. A tag alone opens an element
    // and raises the depth, a tag with a value writes a complete element, and a closing tag alone
    // ends one and lowers the depth. The three combinations tried first write nothing.
    builder.appendXMLData(data, "A", nullptr, "A");
    builder.appendXMLData(data, nullptr, "v", nullptr);
    builder.appendXMLData(data, nullptr, nullptr, nullptr);
    EXPECT_EQ(data, "");
    // The opening tag is written as given, so it can carry an attribute, and the closing call
    // names just "A". Only the value is escaped.
    builder.appendXMLData(data, "A x=\"1\"", nullptr, nullptr);
    EXPECT_EQ(builder.depth(), 1);
    builder.appendXMLData(data, "B", "1 < 2 & 'q'", nullptr);
    builder.appendXMLData(data, nullptr, nullptr, "A");
    EXPECT_EQ(data, "<A x=\"1\"><B>1 &lt; 2 &amp; &apos;q&apos;</B></A>");
    EXPECT_EQ(builder.depth(), 0);
}

// Parsing the request again shows that escaping loses nothing, in texts as well as in the
// namespace attribute, where the & of the base address is also escaped. The é passes through
// unchanged.
TEST_F(RequestBuilder, RequestsParseBackToTheTextsGiven) {
    MyXMLObject builder(3.1, "http://example.test/a&b");
    _OperatorInfo info;
    info.userType = kQLTUserTypeUser;
    info.userName = "<&>\"'é";
    auto doc = builder.CreateXML_Login("AppReqLogin", &info, nullptr, "ja");
    ASSERT_TRUE(doc);
    pugi::xml_document tree;
    ASSERT_EQ(QLTParseXml(doc->data(), doc->size(), &tree), 0);
    std::string text;
    EXPECT_EQ(mQLTConfigurationGetXML(tree, "UserName", &text), 0);
    EXPECT_EQ(text, "<&>\"'é");
    EXPECT_STREQ(QLTFindFirstElement(tree, "mh31:AppReqHeader").attribute("xmlns:mh31").value(),
                 "http://example.test/a&b/Header/Quillet-3-1");
    // QLTSoapAction takes no builder, so the base address given to this one does not affect it.
    EXPECT_EQ(QLTSoapAction("AppReqLogin"), "http://www.zr-veloran.jp/Quillet/service/ExtQuillet#AppReqLogin");
}

}  // namespace
