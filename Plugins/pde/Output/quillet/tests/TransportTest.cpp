// Host texts, HTTP framing, socket codes and the transport against a server on loopback.
#include "quillet/SOAPClient023.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "SimDevice.h"
#include "TestPeers.h"
#include "quillet/MyXMLObject.h"
#include "quillet/QLTDebugDump.h"
#include "quillet/QLTHostText.h"
#include "quillet/QLTHttp.h"
#include "quillet/QLTPrivateFiles.h"
#include "quillet/QLTSocket.h"
#include "testsupport/Process.h"

namespace {

// Each row pairs a text with the kind it must get. A label may start with a digit or hold an
// underscore, and one final dot is accepted, but a hyphen may not start any label: "-c" and "a.-b"
// both fail. Text that carries a port, path, user, space, line end or non-ASCII byte is refused
// whole, not trimmed.
TEST(HostText, OnlyNamesAndAddressesPass) {
    struct Case {
        const char* text;
        QLTHostKind kind;
    } cases[] = {
        {"printer.local", QLTHostKind::Name},
        {"3com-printer.example", QLTHostKind::Name},
        {"floor_2.printer.", QLTHostKind::Name},
        {"192.0.2.5", QLTHostKind::IPv4},
        {"::1", QLTHostKind::IPv6},
        {"", QLTHostKind::Invalid},
        {"-oProxyCommand=x", QLTHostKind::Invalid},
        {"-c", QLTHostKind::Invalid},
        {"a.-b", QLTHostKind::Invalid},
        {"a b", QLTHostKind::Invalid},
        {"printer\r\nX-Injected: 1", QLTHostKind::Invalid},
        {"printer\n", QLTHostKind::Invalid},
        {"a..b", QLTHostKind::Invalid},
        {"host/path", QLTHostKind::Invalid},
        {"user@host", QLTHostKind::Invalid},
        {"host:80", QLTHostKind::Invalid},
        {"caf\xc3\xa9", QLTHostKind::Invalid},
    };
    for (const Case& c : cases) EXPECT_EQ(QLTClassifyHost(c.text), c.kind) << c.text;
    // A DNS label holds at most 63 characters, so 63 letters pass as a name and one more makes it
    // invalid.
    EXPECT_EQ(QLTClassifyHost(std::string(63, 'a')), QLTHostKind::Name);
    EXPECT_EQ(QLTClassifyHost(std::string(64, 'a')), QLTHostKind::Invalid);
}

TEST(HostText, HostOfAnAddressText) {
    EXPECT_EQ(QLTHostFromAddress("http://printer.local:8080/x"), "printer.local");
    EXPECT_EQ(QLTHostFromAddress("ipp://user@[fe80::1]:631/ipp"), "fe80::1");
    EXPECT_EQ(QLTHostFromAddress("printer"), "printer");
    EXPECT_EQ(QLTHostFromAddress("192.0.2.5"), "192.0.2.5");
    EXPECT_EQ(QLTHostFromAddress("http://-evil/"), std::nullopt);
    EXPECT_EQ(QLTHostFromAddress("printer; rm -rf /"), std::nullopt);
    // The brackets have to come back in a URL, because the colons of an IPv6 address would
    // otherwise read as the start of a port.
    EXPECT_EQ(QLTHostForURL("::1"), "[::1]");
}

// The cut needs "local" to be the whole last label, with or without the root dot after it.
// "printer.localdomain" and "a.local.example" stay as they are, and so does ".local", since
// cutting it would leave an empty name.
TEST(HostText, LocalIsCutOnlyAsTheFinalLabel) {
    EXPECT_EQ(QLTCutLocalSuffix("printer.local"), "printer");
    EXPECT_EQ(QLTCutLocalSuffix("printer.local."), "printer");
    EXPECT_EQ(QLTCutLocalSuffix("printer.localdomain"), "printer.localdomain");
    EXPECT_EQ(QLTCutLocalSuffix("a.local.example"), "a.local.example");
    EXPECT_EQ(QLTCutLocalSuffix(".local"), ".local");
}

// The client keeps two forms of one address: hostname() has the .local ending cut, while
// ipAddress() and url() keep the name as it was given.
TEST(Transport, AddressesGiveTheNamesForTheCertificateCheck) {
    auto byName = SOAPClient023::initWithServerName("printer.local", 80, false);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->hostname(), "printer");
    EXPECT_EQ(byName->ipAddress(), "printer.local");
    EXPECT_EQ(byName->url(), "http://printer.local:80");

    auto byNumber = SOAPClient023::initWithServerName("192.0.2.5", 443, true);
    ASSERT_TRUE(byNumber);
    // A numeric address has no name to offer, so hostname() is empty. The URL text keeps the http
    // scheme even with the TLS argument set and port 443.
    EXPECT_EQ(byNumber->hostname(), "");
    EXPECT_EQ(byNumber->url(), "http://192.0.2.5:443");

    auto numericAfterCut = SOAPClient023::initWithServerName("10.1.2.3.local", 80, false);
    ASSERT_TRUE(numericAfterCut);
    EXPECT_EQ(numericAfterCut->hostname(), "");

    auto longName = SOAPClient023::initWithServerName("a-forty-character-long-printer-name.example", 80, false);
    ASSERT_TRUE(longName);
    EXPECT_EQ(longName->ipAddress(), "a-forty-character-long-printer-name.example");  // kept whole, never cut

    // Creation fails as a whole for a bad host, a null host or a port outside 1 to 65535. Callers
    // must test the result before they use it.
    EXPECT_FALSE(SOAPClient023::initWithServerName("-oops", 80, false));
    EXPECT_FALSE(SOAPClient023::initWithServerName("printer", 0, false));
    EXPECT_FALSE(SOAPClient023::initWithServerName("printer", 65536, false));
    EXPECT_FALSE(SOAPClient023::initWithServerName(nullptr, 80, false));
}

// Feeds a response whole and byte by byte; both must give the same.
struct Framing {
    const char* name;
    std::string raw;
    bool finish;  // the peer closes after raw
    QLTHttpResponseReader::State state;
    // Body bytes expected at the end. A failed response may still hold the chunks that were
    // decoded before the fault.
    std::string body;
};

// All bytes arrive in one call, so the reader has to go through header, body and surplus bytes
// without being called again. finish() stands for the peer closing the connection.
QLTHttpResponseReader feedWhole(const Framing& f) {
    QLTHttpResponseReader r;
    r.feed(f.raw.data(), f.raw.size());
    if (f.finish) r.finish();
    return r;
}

// One byte per call puts a boundary at every possible place, such as between \r and \n or inside a
// chunk size, so the reader must carry its position from call to call.
QLTHttpResponseReader feedBytes(const Framing& f) {
    QLTHttpResponseReader r;
    for (char c : f.raw) r.feed(&c, 1);
    if (f.finish) r.finish();
    return r;
}

// The reader is built with a limit of 8 and gets a body of 10 bytes. Passing the limit drops also
// the 8 bytes that would fit, unlike a chunk fault, which keeps what was decoded.
TEST(HttpFraming, BodyBeyondTheLimitIsDropped) {
    QLTHttpResponseReader r(8);
    std::string raw = "HTTP/1.1 200 OK\r\n\r\n0123456789";
    r.feed(raw.data(), raw.size());
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.body(), "");
}

TEST(HttpFraming, ResponsesAreCutAsTheirFramingSays) {
    using S = QLTHttpResponseReader::State;
    // Ten bytes over the header limit with no blank line, so the reader has to give up while it is
    // still looking for the end of the header.
    const std::string big(kQLTMaxResponseHeader + 10, 'h');
    // Chunk sizes are hexadecimal: "3" brings abc and "A" the next ten digits, which gives
    // "abc0123456789". Bytes after the framed end, here JUNK, never reach the body. Without a
    // length or chunks only the close ends the body, so the same kind of response is Done after
    // finish() and still Body before it. With Content-Length 10 and three bytes received, finish()
    // leaves the state at Body, which is how a short body is told from a complete one.
    Framing cases[] = {
        {"length, bytes beyond", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloJUNK", false, S::Done, "hello"},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\nJUNK",
         false, S::Done, "abc0123456789"},
        {"chunked wins over length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n",
         false, S::Done, "x"},
        {"close delimited", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end", true, S::Done, "to the end"},
        {"close delimited, still open", "HTTP/1.1 200 OK\r\n\r\npart", false, S::Body, "part"},
        {"interim response first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false,
         S::Done, "ok"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, S::Done, ""},
        {"length zero", "HTTP/1.1 500 Error\r\nContent-Length: 0\r\n\r\n", false, S::Done, ""},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, S::Body, "abc"},
        {"not HTTP", "SSH-2.0-x\r\n\r\n", false, S::Failed, ""},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n", false, S::Failed, ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", false, S::Failed, ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\nzz\r\n", false, S::Failed,
         "ab"},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY\r\n", false,
         S::Failed, "ab"},
        {"huge chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\n", false, S::Failed, ""},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", false, S::Failed, ""},
        {"endless header", "HTTP/1.1 200 OK\r\nX: " + big, false, S::Failed, ""},
    };
    for (const Framing& f : cases) {
        // Both feeders have the same signature, so the list holds plain function pointers, and
        // every case is checked twice against the same expectation.
        for (auto feed : {feedWhole, feedBytes}) {
            QLTHttpResponseReader r = feed(f);
            EXPECT_EQ(r.state(), f.state) << f.name;
            EXPECT_EQ(r.body(), f.body) << f.name;
        }
    }
}

// A connected pair of non-blocking stream sockets.
struct SocketPair {
    // -1 marks an end that is not open, and the destructor skips it.
    int fd[2] = {-1, -1};
    SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fd); }
    ~SocketPair() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
    // Resetting the slot stops the destructor from closing the number again, when it might already
    // belong to another descriptor.
    void closeEnd(int i) {
        close(fd[i]);
        fd[i] = -1;
    }
};

TEST(SocketIO, ReadAndWriteCodes) {
    // Each call works out a new deadline 200 ms ahead, so time spent in one step is not taken from
    // the next.
    auto soon = [] { return QLTDeadlineAfter(std::chrono::milliseconds(200)); };
    {
        SocketPair p;
        size_t n = 5;
        ASSERT_EQ(SocketWrite(p.fd[0], "hello", &n, soon()), 0);
        EXPECT_EQ(n, 5u);
        char buffer[16] = {};
        // The count goes both ways: on entry it is the number of bytes wanted, on return the
        // number moved. It has to be set again before each call.
        n = 5;
        EXPECT_EQ(SocketRead(p.fd[1], buffer, &n, soon()), 0);
        EXPECT_EQ(std::string(buffer, n), "hello");
    }
    {
        SocketPair p;
        size_t n = 2;
        SocketWrite(p.fd[0], "hi", &n, soon());
        p.closeEnd(0);
        char buffer[16];
        n = sizeof buffer;
        // The read wants 16 bytes, gets 2 and then meets the end of the stream. The close code
        // does not mean that nothing came, so n must be looked at as well.
        EXPECT_EQ(SocketRead(p.fd[1], buffer, &n, soon()), kQLTSocketClosedGraceful);
        EXPECT_EQ(n, 2u);
    }
    {
        SocketPair p;  // nothing comes: the deadline ends the read
        char buffer[4];
        size_t n = sizeof buffer;
        EXPECT_EQ(SocketRead(p.fd[1], buffer, &n, soon()), kQLTSocketWouldBlock);
        EXPECT_EQ(n, 0u);
        // The lower-level read reports the same expired deadline as -1, which keeps it apart from
        // a byte count.
        EXPECT_EQ(QLTSocketReadSome(p.fd[1], buffer, sizeof buffer, soon()), -1);
    }
    {
        SocketPair p;
        // With the peer gone the write fails with EPIPE, and by default the system also raises
        // SIGPIPE, which would end the whole test process. The caller has to see an error code
        // instead.
        p.closeEnd(1);
        size_t n = 3;
        EXPECT_EQ(SocketWrite(p.fd[0], "abc", &n, soon()), kQLTSocketIOErr);
    }
    {
        SocketPair p;  // one byte at a time still writes all
        // This switch takes no socket and so holds for the whole process. It is turned off right
        // after the write, or later tests would run with it.
        QLTSetOneAtATime(true);
        size_t n = 6;
        EXPECT_EQ(SocketWrite(p.fd[0], "abcdef", &n, soon()), 0);
        QLTSetOneAtATime(false);
        char buffer[8];
        // The six single writes are already waiting in the stream, so one read returns them
        // together.
        EXPECT_EQ(QLTSocketReadSome(p.fd[1], buffer, sizeof buffer, soon()), 6);
    }
}

// The form is YYMMDDhhmmssZ with a two-digit year: 49 gives 2049 and 70 gives 1970, while 50 and
// 69 are refused. The other refused rows have month 13, day 32, hour 24, minute 60, no final Z,
// one digit too few and a letter among the digits.
TEST(CertificateTimes, UtcTimeTexts) {
    struct Case {
        const char* text;
        int result;
        int year;
    } cases[] = {
        {"491231235959Z", 0, 2049}, {"700101000000Z", 0, 1970}, {"20260102030405Z", 0, 2026},
        {"500101000000Z", 1, 0},    {"691231000000Z", 1, 0},    {"201301000000Z", 1, 0},
        {"200132000000Z", 1, 0},    {"200101240000Z", 1, 0},    {"200101006000Z", 1, 0},
        {"2001010000000", 1, 0},    {"20010100000Z", 1, 0},     {"2a0101000000Z", 1, 0},
    };
    for (const Case& c : cases) {
        struct tm t {};
        EXPECT_EQ(appTimeStringToTm(c.text, strlen(c.text), &t), c.result) << c.text;
        if (c.result == 0) {
            // tm_year counts from 1900. The struct is looked at only after a success.
            EXPECT_EQ(t.tm_year + 1900, c.year) << c.text;
        }
    }
    struct tm t {};
    // The text has 13 characters and the length given is 14, so the terminating NUL is part of the
    // input here.
    EXPECT_EQ(appTimeStringToTm("200102030405Z", 14, &t), 0);  // a trailing NUL is not counted
    // tm_mon starts at 0 for January, while tm_mday starts at 1.
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 2);
    EXPECT_EQ(t.tm_sec, 5);
}

// A masked value is always eight asterisks, so its length tells nothing about the secret. Other
// elements such as UserName pass through unchanged.
TEST(DebugDumps, SecretsAreMasked) {
    EXPECT_EQ(QLTMaskSecrets("<OperatorInfo><UserName>ann</UserName><Password>s3cret</Password>"
                             "<TrackPassword>t&amp;p</TrackPassword><AuthKey>K</AuthKey></OperatorInfo>"),
              "<OperatorInfo><UserName>ann</UserName><Password>********</Password>"
              "<TrackPassword>********</TrackPassword><AuthKey>********</AuthKey></OperatorInfo>");
    // A namespace prefix and attributes do not hide a secret element, and both are kept in the
    // output. An element without content has nothing to mask, and both of its spellings come out
    // as <Password/>.
    EXPECT_EQ(QLTMaskSecrets("<m:EncryptionWord x=\"1\"><![CDATA[a<b]]></m:EncryptionWord><Password/><Password></Password>"),
              "<m:EncryptionWord x=\"1\">********</m:EncryptionWord><Password/><Password/>");
    // A closing tag inside CDATA is part of the secret, not its end.
    EXPECT_EQ(QLTMaskSecrets("<r><Password><![CDATA[abc</Password>tail-of-secret]]></Password><n>1</n></r>"),
              "<r><Password>********</Password><n>1</n></r>");
    // Broken text: everything from the secret on.
    EXPECT_EQ(QLTMaskSecrets("<PasswordHint>h</PasswordHint><Password>unterminated"),
              "<PasswordHint>h</PasswordHint><Password>********");
    // An empty AuthKey is passed over and the search goes on to the next one. As the text breaks
    // off in an open tag, the mask runs to its end.
    EXPECT_EQ(QLTMaskSecrets("<r><AuthKey/><AuthKey><![CDATA[k</AuthKey>rest]]><oops"), "<r><AuthKey/><AuthKey>********");
}

class DebugDumpFolder : public ::testing::Test {
protected:
    // The dump setting outlives a test, so it is switched off here even when a test stopped early
    // at a failed ASSERT.
    void TearDown() override { QLTSetDebugDumps(false); }
    testsupport::TempDir dir;
};

TEST_F(DebugDumpFolder, OffWritesNothing) {
    std::string folder = dir.file("dumps");
    QLTSetDebugDumps(false, folder);
    // 1 means that dumping is off, as opposed to 0 for written and -1 for refused. The folder must
    // not even be created.
    EXPECT_EQ(mDebugFile("<Password>x</Password>", "send_Login.xml"), 1);
    EXPECT_FALSE(testsupport::fileExists(folder));
}

TEST_F(DebugDumpFolder, OnWritesMaskedPrivateFiles) {
    std::string folder = dir.file("dumps");
    // The folder does not exist yet, so the first dump has to create it with the right mode
    // itself.
    QLTSetDebugDumps(true, folder);
    ASSERT_EQ(mDebugFile("<a><Password>x</Password></a>", "send_Login.xml"), 0);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Only the permission bits are compared: owner only for the folder, and owner read and write
    // for the file.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/send_Login.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(testsupport::readFile(folder + "/send_Login.xml"), "<a><Password>********</Password></a>");
    // A name that tries to leave the folder stays in it.
    ASSERT_EQ(mDebugFile("x", "../escape.xml"), 0);
    EXPECT_FALSE(testsupport::fileExists(dir.file("escape.xml")));
    // The slash becomes an underscore in either form; the check leaves open whether the leading
    // dot is replaced too.
    EXPECT_TRUE(testsupport::fileExists(folder + "/.._escape.xml") || testsupport::fileExists(folder + "/_._escape.xml"));
}

TEST_F(DebugDumpFolder, FolderThatIsNotPrivateIsRefused) {
    std::string open = dir.file("open");
    mkdir(open.c_str(), 0755);
    // mkdir's mode is narrowed by the umask. Under umask 077 the folder would come out as 0700 and
    // be accepted, so chmod sets the open mode outright.
    chmod(open.c_str(), 0755);
    QLTSetDebugDumps(true, open);
    EXPECT_EQ(mDebugFile("x", "reply.xml"), -1);
    std::string target = dir.file("target");
    // The target itself is private, so the link alone must be the reason for the refusal.
    mkdir(target.c_str(), 0700);
    std::string link = dir.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    QLTSetDebugDumps(true, link);
    EXPECT_EQ(mDebugFile("x", "reply.xml"), -1);
    EXPECT_FALSE(testsupport::fileExists(target + "/reply.xml"));
}

TEST(PrivateFiles, SafeFileNames) {
    EXPECT_EQ(QLTSafeFileName("printer"), "printer");
    EXPECT_EQ(QLTSafeFileName("192.168.0.10"), "192.168.0.10");
    // Slashes, spaces and line ends turn into underscores, and so does a leading dot; later dots
    // stay. An empty name becomes "_" so that it still names a file, and long names end at 64
    // characters.
    EXPECT_EQ(QLTSafeFileName("../../etc/passwd"), "_._.._etc_passwd");
    EXPECT_EQ(QLTSafeFileName("a b\n"), "a_b_");
    EXPECT_EQ(QLTSafeFileName(""), "_");
    EXPECT_EQ(QLTSafeFileName(std::string(100, 'x')).size(), 64u);
}

// The transport against a server on 127.0.0.1, over plain HTTP and over TLS
// with a certificate the test makes and trusts.
class TransportPeer : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir();
        sim::CertMaker maker(dir_->path());
        files_ = new sim::CertFiles(maker.make("device", "zr-sim-device", "IP:127.0.0.1"));
        // OpenSSL looks at SSL_CERT_FILE when default trust locations are loaded, so the variable
        // has to be set before the first client connects.
        setenv("SSL_CERT_FILE", files_->cert.c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete files_;
        delete dir_;
    }
    bool tls() const { return GetParam(); }

    // Port 0 lets the system choose a free one, and an empty certificate path makes the server
    // speak plain HTTP. The handler copies style and body because it runs on the server's thread
    // after this call has returned.
    std::unique_ptr<sim::Server> server(sim::Style style, std::string body = kBody) {
        auto s = std::make_unique<sim::Server>(
            "127.0.0.1", 0,
            [style, body](const sim::Request&) {
                sim::Reply r;
                r.body = body;
                r.style = style;
                return r;
            },
            tls() ? files_->cert : "", tls() ? files_->key : "");
        EXPECT_TRUE(s->ok());
        return s;
    }
    // The reply as the exchange sees it: none and empty alike are no reply.
    std::string send(const sim::Server& s, const std::string& request = "<Req/>", bool* none = nullptr) {
        auto client = SOAPClient023::initWithServerName("127.0.0.1", s.port(), tls());
        EXPECT_TRUE(client);
        // EXPECT_TRUE records a failure but goes on, so this return keeps the null client from
        // being used.
        if (!client) return {};
        std::optional<std::string> reply = client->send(request, "AppReqGetAuthCapability");
        if (none) *none = !reply || reply->empty();
        return reply.value_or("");
    }

    static constexpr const char* kBody = "<reply>the device's answer, long enough to come in pieces</reply>";
    static testsupport::TempDir* dir_;
    static sim::CertFiles* files_;
};
testsupport::TempDir* TransportPeer::dir_ = nullptr;
sim::CertFiles* TransportPeer::files_ = nullptr;

TEST_P(TransportPeer, RequestCarriesTheClientsHeaderFields) {
    // With an empty path the server would quietly speak plain HTTP in the TLS run, so a failed
    // certificate has to stop the test here.
    ASSERT_FALSE(files_->cert.empty());
    auto s = server(sim::Style::Normal);
    EXPECT_EQ(send(*s, "<e:Envelope>body</e:Envelope>"), kBody);
    auto requests = s->requests();
    ASSERT_EQ(requests.size(), 1u);
    const sim::Request& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/Quillet");
    EXPECT_EQ(r.body, "<e:Envelope>body</e:Envelope>");
    // 12 bytes for the opening tag, 4 for the text and 13 for the closing tag. The server stores
    // field names in lower case, hence the spelling of the keys.
    EXPECT_EQ(r.headers.at("content-length"), "29");
    EXPECT_EQ(r.headers.at("content-type"), "text/xml; charset=\"utf-8\"");
    EXPECT_EQ(r.headers.at("soapaction"), QLTSoapAction("AppReqGetAuthCapability"));
    EXPECT_EQ(r.headers.at("host"), "127.0.0.1:" + std::to_string(s->port()));
    EXPECT_EQ(r.headers.count("connection"), tls() ? 1u : 0u);
}

// Except for CloseDelimited, these styles leave the connection open after the reply, and some send
// junk behind the body. The client must therefore stop where the framing ends and not wait for a
// close.
TEST_P(TransportPeer, BodiesAreTakenAsTheirFramingSays) {
    for (sim::Style style : {sim::Style::Normal, sim::Style::Chunked, sim::Style::CloseDelimited, sim::Style::SlowBody,
                             sim::Style::LongHeader}) {
        auto s = server(style);
        EXPECT_EQ(send(*s), kBody) << static_cast<int>(style);
    }
}

// The header announces 65 bytes, but the server closes after 32. The client hands over those 32
// instead of reporting no reply.
TEST_P(TransportPeer, EarlyCloseGivesWhatCame) {
    auto s = server(sim::Style::EarlyClose);
    std::string body(kBody);
    EXPECT_EQ(send(*s), body.substr(0, body.size() / 2));
}

// One server sends a header that promises a body and then stays silent, the other closes without a
// byte. The caller sees the same in both cases.
TEST_P(TransportPeer, NoBodyGivesNoReply) {
    for (sim::Style style : {sim::Style::SilentAfterHeaders, sim::Style::CloseAtOnce}) {
        auto s = server(style);
        bool none = false;
        EXPECT_EQ(send(*s, "<Req/>", &none), "");
        EXPECT_TRUE(none);
    }
}

TEST_P(TransportPeer, LargeRequestIsWrittenWhole) {
    // 20011 bytes are more than the 16384 that one TLS record can carry, so the request cannot go
    // out in a single record.
    std::string request = "<Req>" + std::string(20000, 'x') + "</Req>";
    for (bool oneAtATime : {false, true}) {
        QLTSetOneAtATime(oneAtATime);
        auto s = server(sim::Style::Normal);
        EXPECT_EQ(send(*s, request), kBody);
        // Reset before the ASSERT below, which would leave the function early and keep the setting
        // on for later tests.
        QLTSetOneAtATime(false);
        auto requests = s->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, request);
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, TransportPeer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tls" : "Http"; });

// One request waits on a silent server while another is answered slowly. Neither may take the
// other's result or reply.
TEST(TransportConcurrency, EachRequestWaitsForItsOwnReply) {
    auto make = [](sim::Style style, const char* body) {
        return std::make_unique<sim::Server>("127.0.0.1", 0, [style, body](const sim::Request&) {
            sim::Reply r;
            r.body = body;
            r.style = style;
            return r;
        });
    };
    auto silent = make(sim::Style::SilentAfterHeaders, "<never/>");
    auto answering = make(sim::Style::SlowBody, "<answer/>");
    // A server that failed to start might have no usable port, and the threads use their clients
    // without a check.
    ASSERT_TRUE(silent->ok() && answering->ok());
    // The two results start as the opposite of what is expected, a text here and nothing below, so
    // a thread that never stored its result is noticed.
    std::optional<std::string> fromSilent = std::string("unset");
    std::optional<std::string> fromAnswering;
    std::thread first([&] {
        auto c = SOAPClient023::initWithServerName("127.0.0.1", silent->port(), false);
        fromSilent = c->sendMessage("<a/>", "AppReqA", true);
    });
    std::thread second([&] {
        auto c = SOAPClient023::initWithServerName("127.0.0.1", answering->port(), false);
        fromAnswering = c->sendMessage("<b/>", "AppReqB", true);
    });
    // The threads write to locals by reference, so both must have ended before the results are
    // read or the function returns.
    first.join();
    second.join();
    EXPECT_EQ(fromSilent, std::nullopt);
    EXPECT_EQ(fromAnswering, "<answer/>");
}

}  // namespace
