// The operations on an access handle against a SOAP service on loopback.
#include "quillet/QLTAccess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "SimDevice.h"
#include "quillet/QLTDebugDump.h"
#include "quillet/QLTExchange.h"
#include "testsupport/Process.h"

namespace {

using sim::SoapReply;

// A SOAP service answering by action; unknown actions get an error report.
class Service {
public:
    // The handler keeps a pointer to this object, so a Service has to stay where it was built.
    // Port 0 lets the system choose a free port, which keeps tests from colliding.
    explicit Service(std::map<std::string, std::string> replies, sim::Style style = sim::Style::Normal)
        : replies_(std::move(replies)),
          server_("127.0.0.1", 0, [this, style](const sim::Request& r) {
              sim::Reply reply;
              auto it = replies_.find(r.action());
              reply.body = it != replies_.end() ? it->second : SoapReply("m:AppResError", "<ErrorDetails>Unknown</ErrorDetails>");
              reply.style = style;
              return reply;
          }) {}
    // Asks the server for the port it really got. The returned owner ends the handle by itself,
    // and it should go out of scope before the Service, as it does when declared after it.
    QLTAccessHandleOwner open(double version = 3.1) {
        return QLTAccessHandleOwner(QLTAccessInit("127.0.0.1", server_.port(), false, version));
    }
    std::vector<sim::Request> requests() const { return server_.requests(); }

private:
    // Must stay declared before server_: the map is then filled before the first request can
    // arrive, and it is destroyed after the server that reads it.
    std::map<std::string, std::string> replies_;
    sim::Server server_;
};

// Just the type varies between the tests. Public is fixed to true, which the handle reports as 1.
std::string capability(const std::string& authType) {
    return SoapReply("m:AppResGetAuthCapability",
                     "<AuthType>" + authType + "</AuthType><Public>true</Public><MiddleServerRenewalFlag>7"
                     "</MiddleServerRenewalFlag>");
}

TEST(Operations, VersionThreeZeroOffersNoScreenDescription) {
    Service service({{"AppReqLogin", SoapReply("m:AppResLogin", "<AuthKey>k</AuthKey>")}});
    auto handle = service.open(3.0);
    ASSERT_TRUE(handle);
    // Left uninitialised, since the call is refused by version and the test looks at the result
    // code alone.
    _MiddleServerSetting record;
    EXPECT_EQ(QLTGetMiddleServerSetting(handle.get(), "en", &record), kQLTVersionNotSupported);
    // The refusal has to come from the version check on this side, before anything goes over the
    // network.
    EXPECT_TRUE(service.requests().empty());
    // Login still works on 3.0, without its language.
    _OperatorInfo info;
    EXPECT_EQ(QLTLogin(handle.get(), &info, "en", nullptr), 0);
    ASSERT_EQ(service.requests().size(), 1u);
    // The call did pass "en", but a 3.0 request has no element for it.
    EXPECT_EQ(service.requests()[0].body.find("<Language>"), std::string::npos);
}

TEST(Operations, RequestItemsOutsideTheirRangeAreRefusedUnsent) {
    Service service({});
    auto handle = service.open();
    unsigned char record[64];
    _ObtainCondition condition{1, {0, 0}, 5};
    // Each operation has its own range of items. An item outside it is refused here, so the empty
    // Service would show any request that slipped through.
    EXPECT_EQ(QLTGetDeviceInfo(handle.get(), kQLTReqItemSystem, record, sizeof record), kQLTIllegalRequest);
    EXPECT_EQ(QLTGetDeviceInfoDetail(handle.get(), kQLTReqItemOption, record, sizeof record), kQLTIllegalRequest);
    EXPECT_EQ(QLTGetDevicePermanentSetting(handle.get(), kQLTReqItemOption, record, sizeof record), kQLTIllegalRequest);
    EXPECT_EQ(QLTGetDevicePermanentSetting(handle.get(), kQLTReqItemTintBlack, record, sizeof record),
              kQLTIllegalRequest);
    EXPECT_EQ(QLTGetFileInfo(handle.get(), kQLTReqItemHeaderFooter, &condition, record, sizeof record),
              kQLTIllegalRequest);
    // A null buffer or a null handle is a different error from an item out of range, so the two
    // result codes must not be merged.
    EXPECT_EQ(QLTGetDeviceInfo(handle.get(), kQLTReqItemOption, nullptr, 0), kQLTUnknownErr);
    EXPECT_EQ(QLTGetDeviceInfo(nullptr, kQLTReqItemOption, record, sizeof record), kQLTUnknownErr);
    // Covers the calls above together: none of them may have reached the server.
    EXPECT_TRUE(service.requests().empty());
}

TEST(Operations, UndecodedRepliesAreSentAndGiveIllegalRequest) {
    Service service({{"AppReqGetFileInfo", SoapReply("m:AppResGetFileInfo", "<StampList/>")}});
    auto handle = service.open();
    unsigned char record[64];
    // Filled with a non-zero pattern, so that the check for 0 below proves the call cleared the
    // buffer.
    memset(record, 0x5A, sizeof record);
    _ObtainCondition condition{1, {0, 0}, 5};
    // The same code as for a refused item, though this request did go out. The request count below
    // is what tells the two apart.
    EXPECT_EQ(QLTGetFileInfo(handle.get(), kQLTReqItemStamp, &condition, record, sizeof record), kQLTIllegalRequest);
    EXPECT_EQ(record[0], 0);  // zeroed before the request
    ASSERT_EQ(service.requests().size(), 1u);
    // Type 1 of the condition is sent as the word "SpecifedNo", spelled as here, and the condition
    // must directly follow the item.
    EXPECT_NE(service.requests()[0].body.find("<RequestItem>Stamp</RequestItem><ObtainCondition><Type>SpecifedNo"),
              std::string::npos);
}

TEST(Operations, LoginNeedsWhatTheServerTypeAsks) {
    Service server({{"AppReqGetAuthCapability", capability("Server")}});
    auto handle = server.open();
    AuthCapability cap;
    // Has to come before the login: it stores the server type in the handle, and QLTLogin decides
    // by that type which arguments it needs.
    ASSERT_EQ(QLTGetAuthCapability(handle.get(), &cap), 0);
    EXPECT_STREQ(handle->AuthType, "Server");
    EXPECT_EQ(handle->Public, 1);
    // With the type "Server" the operator's data is required, so a null pointer is refused.
    EXPECT_EQ(QLTLogin(handle.get(), nullptr, "en", nullptr), kQLTUnknownErr);

    Service middle({{"AppReqGetAuthCapability", capability("MiddleServer")}});
    auto other = middle.open();
    ASSERT_EQ(QLTGetAuthCapability(other.get(), &cap), 0);
    _OperatorInfo info;
    EXPECT_EQ(QLTLogin(other.get(), &info, "en", nullptr), kQLTUnknownErr);  // no custom setting
    // The single request on each server is the one for the capability; both logins were stopped
    // before sending.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(middle.requests().size(), 1u);
}

TEST(Operations, LoginKeyTravelsWithLaterRequests) {
    // Longer than the handle keeps: 40 characters come in and the first 31 are sent back.
    const std::string longKey(40, 'k');
    Service service({{"AppReqLogin", SoapReply("m:AppResLogin", "<AuthKey>" + longKey + "</AuthKey>")},
                     {"AppReqGetPrinterEncryptionSetting",
                      SoapReply("m:AppResGetPrinterEncryptionSetting",
                                "<PrinterEncryptionSetting><Type>AES</Type><EncryptionWord>w</EncryptionWord>"
                                "</PrinterEncryptionSetting>")},
                     {"AppReqLogout", SoapReply("m:AppResLogout", "")}});
    auto handle = service.open();
    _OperatorInfo info;
    info.userType = kQLTUserTypeUser;
    info.userName = "ann";
    info.password = "pw";
    ASSERT_EQ(QLTLogin(handle.get(), &info, "ja", nullptr), 0);
    PrinterEncryptionSetting setting;
    ASSERT_EQ(QLTGetPrinterEncryptionSetting(handle.get(), &setting), 0);
    EXPECT_STREQ(setting.Type, "AES");
    // Logout sends the key too, so the key must not be cleared before that request is built.
    QLTLogout(handle.get());
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The number starts at 1 for a new handle and goes up with the next request, which carries 2.
    EXPECT_NE(requests[0].body.find("<AppManagementID>1</AppManagementID>"), std::string::npos);
    EXPECT_NE(requests[0].body.find("<UserName>ann</UserName><Password>pw</Password>"), std::string::npos);
    EXPECT_NE(requests[0].body.find("<Language>ja</Language>"), std::string::npos);
    // The closing tag is part of the search text, so a key sent at its full 40 characters would
    // not match.
    const std::string sentKey = "<AuthKey>" + longKey.substr(0, 31) + "</AuthKey>";
    EXPECT_NE(requests[1].body.find("<AppManagementID>2</AppManagementID>"), std::string::npos);
    EXPECT_NE(requests[1].body.find(sentKey), std::string::npos);
    EXPECT_NE(requests[2].body.find(sentKey), std::string::npos);
    EXPECT_EQ(requests[2].action(), "AppReqLogout");
}

TEST(Operations, EveryLoginReplacesTheKeyEvenWhenRefused) {
    // The first Login gives a key, the second is refused, the third gives none.
    int logins = 0;
    // A bare server is used because Service gives one fixed reply per action, while here the
    // answer depends on how many logins came before. The counter is declared first, so it outlives
    // the handler that refers to it.
    sim::Server server("127.0.0.1", 0, [&logins](const sim::Request& r) {
        sim::Reply reply;
        if (r.action() != "AppReqLogin")
            reply.body = SoapReply("m:AppResGetPrinterEncryptionSetting",
                                   "<PrinterEncryptionSetting><Type>AES</Type></PrinterEncryptionSetting>");
        else if (++logins == 1)
            reply.body = SoapReply("m:AppResLogin", "<AuthKey>ann-key</AuthKey>");
        else
            reply.body = SoapReply("m:AppResLogin", logins == 2 ? "<ErrorDetails>Refused</ErrorDetails>" : "");
        return reply;
    });
    QLTAccessHandleOwner handle(QLTAccessInit("127.0.0.1", server.port(), false, 3.1));
    _OperatorInfo info;
    info.userType = kQLTUserTypeUser;
    PrinterEncryptionSetting setting;
    for (const char* user : {"ann", "bob", "cy"}) {
        info.userName = user;
        // The result is not checked, as the second login is meant to fail. What matters is which
        // key the next request carries.
        QLTLogin(handle.get(), &info, "en", nullptr);
        QLTGetPrinterEncryptionSetting(handle.get(), &setting);
    }
    const auto requests = server.requests();
    // Three users with two requests each: logins are at the even positions, and the requests that
    // follow them at 1, 3 and 5.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_NE(requests[1].body.find("<AuthKey>ann-key</AuthKey>"), std::string::npos);
    // A key left over from ann would let bob's requests run under her login.
    EXPECT_EQ(requests[3].body.find("ann-key"), std::string::npos) << "after a refused login";
    EXPECT_EQ(requests[5].body.find("ann-key"), std::string::npos) << "after a login without a key";
}

TEST(Operations, ErrorReportsAndMissingReplies) {
    // Pairs a reply and a way of delivering it with the expected code. Reported error details and
    // a connection without a reply give kQLTQuilletErr; a reply that arrives but cannot be used
    // gives kQLTIllegalRequest. Details are found even when the XML around them breaks off.
    struct Case {
        const char* name;
        std::string reply;
        sim::Style style;
        int result;
        // An empty text, not null, where the reply gave no details; the string comparison tells
        // the two apart.
        const char* detail;
    } cases[] = {
        {"error details", SoapReply("m:AppResGetAuthCapability", "<ErrorDetails>Busy</ErrorDetails>"),
         sim::Style::Normal, kQLTQuilletErr, "Busy"},
        {"error details in a broken reply", "<m:AppResGetAuthCapability><ErrorDetails>Jam</ErrorDetails><oops",
         sim::Style::Normal, kQLTQuilletErr, "Jam"},
        {"broken reply", "<m:AppResGetAuthCapability><AuthType>x", sim::Style::Normal, kQLTIllegalRequest, ""},
        {"reply of another operation", SoapReply("m:AppResLogin", ""), sim::Style::Normal, kQLTIllegalRequest, ""},
        {"no reply", capability("Device"), sim::Style::SilentAfterHeaders, kQLTQuilletErr, ""},
        {"closed at once", capability("Device"), sim::Style::CloseAtOnce, kQLTQuilletErr, ""},
    };
    for (const Case& c : cases) {
        // A new service and handle for each case, so an error detail from one cannot show up in
        // the next.
        Service service({{"AppReqGetAuthCapability", c.reply}}, c.style);
        auto handle = service.open();
        AuthCapability cap;
        EXPECT_EQ(QLTGetAuthCapability(handle.get(), &cap), c.result) << c.name;
        EXPECT_STREQ(QLTGetErrorDetail(handle.get()), c.detail) << c.name;
    }
}

TEST(Operations, HandleLifecycle) {
    // Versions have to match a known one exactly: 3.05 lies between 3.0 and 3.1 and gives no
    // handle.
    EXPECT_EQ(QLTAccessInit("127.0.0.1", 80, false, 3.05), nullptr);
    Service service({});
    // A plain pointer instead of the owner, because the test changes the version and has to look
    // at the handle after QLTAccessEnd.
    QLTAccessHandle* handle = QLTAccessInit("127.0.0.1", 80, false, 3.1);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->session);
    handle->version = 3.05;  // a version AccessEnd does not know
    EXPECT_EQ(QLTAccessEnd(handle), kQLTVersionNotSupported);
    EXPECT_TRUE(handle->session);  // left as it was
    // With an unknown version the detail is null, unlike the empty text given on a valid handle
    // without an error.
    EXPECT_EQ(QLTGetErrorDetail(handle), nullptr);
    // QLTAccessEnd refused, so the deleter is called by hand to free the handle; it must not be
    // touched afterwards.
    QLTAccessHandleEnd()(handle);  // the owner still frees it

    // No usable transport: the handle exists, its requests fail.
    QLTAccessHandleOwner empty(QLTAccessInit("127.0.0.1", 0, false, 3.1));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->session);
    AuthCapability cap;
    EXPECT_EQ(QLTGetAuthCapability(empty.get(), &cap), kQLTIllegalRequest);
    EXPECT_EQ(QLTGetAuthCapability(nullptr, &cap), kQLTUnknownErr);
    // The null argument is reported even though this handle has no session either, so the
    // arguments are checked first.
    EXPECT_EQ(QLTGetAuthCapability(empty.get(), nullptr), kQLTUnknownErr);
}

TEST(Operations, DebugDumpsHoldNoSecrets) {
    testsupport::TempDir dir;
    std::string folder = dir.file("_zrsoap");
    // The switch belongs to no handle and applies to whatever runs next, so it has to be turned
    // off again below.
    QLTSetDebugDumps(true, folder);
    Service service({{"AppReqLogin", SoapReply("m:AppResLogin", "<AuthKey>secret-key</AuthKey>")}});
    auto handle = service.open();
    _OperatorInfo info;
    info.userType = kQLTUserTypeUser;
    info.userName = "ann";
    info.password = "pw-secret";
    info.trackPassword = "track-secret";
    // Stays an EXPECT: a failing ASSERT would leave the test at once and keep the dumps switched
    // on for the tests after it.
    EXPECT_EQ(QLTLogin(handle.get(), &info, "en", nullptr), 0);
    QLTSetDebugDumps(false);
    std::string sent = testsupport::readFile(folder + "/send_Login.xml");
    std::string reply = testsupport::readFile(folder + "/reply_Login.xml");
    // The mask has eight characters while the password has nine, so it does not give away the
    // length. The user name stays readable.
    EXPECT_NE(sent.find("<UserName>ann</UserName><Password>********</Password>"), std::string::npos) << sent;
    // Both the password and the track password contain this word, so one search covers the two.
    EXPECT_EQ(sent.find("secret"), std::string::npos);
    EXPECT_NE(reply.find("<AuthKey>********</AuthKey>"), std::string::npos) << reply;
    EXPECT_EQ(reply.find("secret"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat((folder + "/reply_Login.xml").c_str(), &st), 0);
    // The mask drops the file-type bits. What remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
