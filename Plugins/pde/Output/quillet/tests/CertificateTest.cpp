// TLS certificate rules: what a failed check notes and saves, and that the
// peer then receives nothing.
#include "quillet/SOAPClient023.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "SimDevice.h"
#include "TestPeers.h"
#include "quillet/QLTAccess.h"
#include "quillet/QLTExchange.h"
#include "quillet/QLTPrivateFiles.h"
#include "testsupport/Process.h"

namespace {

constexpr const char* kPeer = "127.0.0.2";

class CertificateCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir();
        sim::CertMaker maker(dir_->path());
        // The address entry matches the peer, so a certificate that carries it can fail on its
        // dates or its trust but not on its name.
        const std::string alt = std::string("IP:") + kPeer;
        // The values are matched to the fields of Certs by position. The expired certificate ran
        // from 1 January to 1 February 2020, and the future one begins in 2099.
        certs_ = new Certs{
            maker.make("expired", "zr-expired", alt, "20200101000000Z", "20200201000000Z"),
            maker.make("future", "zr-future", alt, "20990101000000Z", "20990201000000Z"),
            maker.make("untrusted", "zr-untrusted", alt),
            maker.make("wrongname", "zr-wrongname", "DNS:other.example"),
            maker.make("trusted", "zr-trusted", alt),
        };
        // Everything but the untrusted one is an anchor of the test's trust file.
        std::string trust = maker.bundle("trust.pem", {certs_->expired.cert, certs_->future.cert,
                                                       certs_->wrongName.cert, certs_->trusted.cert});
        // OpenSSL takes its default trust file from this variable. The value stays for the whole
        // suite, so a test that needs other anchors must change it where the others cannot see it.
        setenv("SSL_CERT_FILE", trust.c_str(), 1);
    }
    // Each test saves into a runtime folder of its own.
    void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1); }
    // Without this the path of one test's folder would stay set for whatever runs next in the
    // process.
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    static void TearDownTestSuite() {
        delete certs_;
        delete dir_;
    }

    // One request to an openssl server holding files; what it received.
    std::string attempt(const sim::CertFiles& files, std::optional<std::string>* note, int* entryFlag = nullptr) {
        EXPECT_FALSE(files.cert.empty());
        // The counter gives the attempts of one test separate files: the expired certificate
        // writes to received-0 and the future one to received-1, so their bytes cannot mix.
        sim::OpenSSLServer server(kPeer, files, dir_->file("received-" + std::to_string(counter_++)));
        EXPECT_TRUE(server.ok());
        auto client = SOAPClient023::initWithServerName(kPeer, server.port(), true);
        EXPECT_TRUE(client);
        if (!client) return "(no client)";
        // An empty reply proves little by itself, because this server also gives none to a client
        // that trusts it. The callers therefore look at what was received.
        EXPECT_EQ(client->sendMessageSSL("<Req>secret request</Req>", "AppReqGetAuthCapability", true), "");
        *note = client->certPath();
        if (entryFlag) *entryFlag = client->x509EntryFlag();
        return server.received();
    }

    struct Certs {
        sim::CertFiles expired, future, untrusted, wrongName, trusted;
    };
    static testsupport::TempDir* dir_;
    static Certs* certs_;
    testsupport::TempDir runtime_;
    int counter_ = 0;
};
testsupport::TempDir* CertificateCheck::dir_ = nullptr;
CertificateCheck::Certs* CertificateCheck::certs_ = nullptr;

// Both certificates are anchors and carry the right address, which leaves the dates as the reason
// for refusal. The note is then a fixed text and not a file path.
TEST_F(CertificateCheck, TimeErrorsAreNotedAndNothingIsSent) {
    std::optional<std::string> note;
    EXPECT_EQ(attempt(certs_->expired, &note), "");
    EXPECT_EQ(note, kQLTCertExpired);
    EXPECT_EQ(attempt(certs_->future, &note), "");
    EXPECT_EQ(note, kQLTCertNotYetValid);
}

TEST_F(CertificateCheck, UntrustedCertificateIsSavedForTheUser) {
    std::optional<std::string> note;
    EXPECT_EQ(attempt(certs_->untrusted, &note), "");
    std::string folder = QLTCertificateFolderPath();
    ASSERT_EQ(note, folder + "/" + kPeer);  // a numeric address names the file
    struct stat st {};
    // lstat does not follow a symbolic link, so a link put in place of the folder or the file
    // would fail these checks.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat(note->c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The openssl tool turns the PEM file into DER, and equal bytes show that the saved file is
    // the peer's own certificate in that form.
    auto der = testsupport::run({"/usr/bin/openssl", "x509", "-in", certs_->untrusted.cert, "-outform", "DER"});
    EXPECT_EQ(testsupport::readFile(*note), der.out);
}

TEST_F(CertificateCheck, CertificateFolderOpenToOthersIsNotUsed) {
    std::string folder = QLTCertificateFolderPath();
    mkdir(folder.c_str(), 0700);
    // mkdir is subject to the umask and leaves an existing folder as it is, so chmod is what makes
    // the mode exactly 0755.
    chmod(folder.c_str(), 0755);
    std::optional<std::string> note;
    EXPECT_EQ(attempt(certs_->untrusted, &note), "");
    EXPECT_EQ(note, std::nullopt);
    EXPECT_FALSE(testsupport::fileExists(folder + "/" + kPeer));
    chmod(folder.c_str(), 0700);
}

TEST_F(CertificateCheck, TrustedCertificateOfAnotherNameSendsNothingAndIsNotSaved) {
    std::optional<std::string> note;
    // Starting from -1 shows that the 1 expected below was really written by the client.
    int entryFlag = -1;
    EXPECT_EQ(attempt(certs_->wrongName, &note, &entryFlag), "");
    EXPECT_EQ(note, std::nullopt);
    EXPECT_EQ(entryFlag, 1);  // found among the anchors
    EXPECT_FALSE(testsupport::fileExists(QLTCertificateFolderPath() + "/" + kPeer));
}

// The same expired certificate, seen through the handle functions: the result code says just that
// no connection was made, and the detail text tells why.
TEST_F(CertificateCheck, ExchangeReportsTheNoteAsErrorDetail) {
    sim::OpenSSLServer server(kPeer, certs_->expired, dir_->file("exchange-received"));
    ASSERT_TRUE(server.ok());
    QLTAccessHandleOwner handle(QLTAccessInit(kPeer, server.port(), true, 3.1));
    ASSERT_TRUE(handle && handle->session);
    AuthCapability capability;
    EXPECT_EQ(QLTGetAuthCapability(handle.get(), &capability), kQLTInternetCannotConnect);
    EXPECT_STREQ(QLTGetErrorDetail(handle.get()), kQLTCertExpired);
    EXPECT_EQ(server.received(), "");
}

TEST_F(CertificateCheck, TrustedCertificateGetsTheRequest) {
    // Port 0 lets the system pick a free port, which is why the client is given server.port().
    sim::Server server(kPeer, 0, [](const sim::Request&) { return sim::Reply{"<ok/>"}; }, certs_->trusted.cert,
                       certs_->trusted.key);
    ASSERT_TRUE(server.ok());
    auto client = SOAPClient023::initWithServerName(kPeer, server.port(), true);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->sendMessageSSL("<Req/>", "AppReqGetAuthCapability", true), "<ok/>");
    EXPECT_EQ(client->certPath(), std::nullopt);
    // Exactly one request means that the exchange was not repeated.
    ASSERT_EQ(server.requests().size(), 1u);
}

// The control for the cases above: the same peer with a trusted
// certificate does receive the request (it never answers, so the reply is
// empty once the read wait is over).
TEST_F(CertificateCheck, TrustedPeerReceivesTheRequest) {
    sim::OpenSSLServer server(kPeer, certs_->trusted, dir_->file("trusted-received"));
    ASSERT_TRUE(server.ok());
    auto client = SOAPClient023::initWithServerName(kPeer, server.port(), true);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->sendMessageSSL("<Req>secret request</Req>", "AppReqGetAuthCapability", true), "");
    EXPECT_EQ(client->certPath(), std::nullopt);
    std::string received = server.received();
    EXPECT_NE(received.find("POST /Quillet HTTP/1.1"), std::string::npos) << received;
    EXPECT_NE(received.find("<Req>secret request</Req>"), std::string::npos);
}

// A device addressed by number whose certificate names it: the name of the
// certificate's issuer with ".local" leads back to the address, and the
// second attempt checks that name. The name is given by a hosts file that a
// private mount namespace puts in place.
TEST_F(CertificateCheck, IssuerNameThatResolvesToTheDeviceIsTakenUp) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
    sim::CertMaker maker(dir_->path());
    sim::CertFiles named = maker.make("named", "zr-devname", "DNS:zr-devname");
    std::string trust = maker.bundle("named-trust.pem", {named.cert});
    std::string hosts = dir_->file("hosts");
    testsupport::writeFile(hosts, std::string("127.0.0.1 localhost\n") + kPeer + " zr-devname.local\n");

    // The mount namespace and the changed environment belong to the child and vanish with it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The exit code tells the outcomes apart: 10 when the mounts could not be set up, 1 when
        // the exchange went wrong and 0 when it passed.
        int code = 10;
        // A new namespace can still share mount events with the old one. Making the tree private
        // first keeps the bind mount over /etc/hosts from reaching the rest of the system.
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0) {
            setenv("SSL_CERT_FILE", trust.c_str(), 1);
            sim::Server server(kPeer, 0, [](const sim::Request&) { return sim::Reply{"<named/>"}; }, named.cert,
                               named.key);
            auto client = SOAPClient023::initWithServerName(kPeer, server.port(), true);
            std::string reply = client ? client->sendMessageSSL("<Req/>", "AppReqA", true) : "";
            code = reply == "<named/>" && client->hostname() == "zr-devname" && server.requests().size() == 1 ? 0 : 1;
        }
        // _exit leaves out the exit handlers and buffered output that the child inherited from the
        // test program.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
