// A live Bonjour peer for tests: a private system bus, avahi-daemon on
// loopback in a network namespace of the test, and a published service.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPeers.h"

// libdbus reads the bus address once per process: each lookup that reaches
// D-Bus runs in a child of its own, so every test can name its own bus.
// The text fn gives in the child, or "child failed".
inline std::string TextFromChild(const std::function<std::string()>& fn) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const int status = RunInChild([&] {
        close(out[0]);
        const std::string reply = fn();
        return write(out[1], reply.data(), reply.size()) == static_cast<ssize_t>(reply.size()) ? 0 : 1;
    });
    close(out[1]);
    std::string reply;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    return status == 0 ? reply : "child failed";
}

inline std::string busConfig(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" +
           socket +
           "</listen>\n  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n  </policy>\n</busconfig>\n";
}

// A system bus of the test's own, which avahi-daemon and the lookup use.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir_.file("bus.conf"), busConfig(dir_.file("bus.sock")));
        bus_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"dbus-daemon", "--config-file=" + dir_.file("bus.conf"), "--nofork",
                                     "--nopidfile", "--print-address"},
            dir_.file("bus.out"));
        ASSERT_TRUE(WaitFor([&] { return ReadFile(dir_.file("bus.out")).find("unix:") != std::string::npos; }))
            << ReadFile(dir_.file("bus.out"));
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_.file("bus.sock")).c_str(), 1);
    }

    void TearDown() override {
        publisher_.reset();
        avahi_.reset();
        bus_.reset();
    }

    // avahi-daemon on loopback, in a mount namespace of its own whose /run is private.
    bool startAvahi() {
        if (mkdir(dir_.file("run").c_str(), 0755) != 0) return false;
        WriteFile(dir_.file("avahi.conf"),
                  "[server]\nallow-interfaces=lo\nuse-ipv4=yes\nuse-ipv6=no\nenable-dbus=yes\n"
                  "[wide-area]\nenable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n");
        avahi_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"unshare", "-m", "sh", "-c",
                                     "mount --bind \"$1\" /run && exec avahi-daemon -f \"$2\" --no-drop-root "
                                     "--no-chroot --no-rlimits",
                                     "sh", dir_.file("run"), dir_.file("avahi.conf")},
            dir_.file("avahi.log"));
        return WaitFor([&] { return ReadFile(dir_.file("avahi.log")).find("Server startup complete") != std::string::npos; });
    }

    bool publish(const std::string& name) {
        publisher_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"avahi-publish", "-s", name, "_ipp._tcp", "631"}, dir_.file("publish.log"));
        return WaitFor([&] { return ReadFile(dir_.file("publish.log")).find("Established") != std::string::npos; });
    }

    TempDir dir_;
    std::unique_ptr<ChildProcess> bus_, avahi_, publisher_;
};

// The daemon and the publisher live in a network namespace of the test.
class BonjourPeers : public PrivateBus {
protected:
    static void SetUpTestSuite() { network_ = EnterPrivateNetwork(); }

    void SetUp() override {
        if (!network_) GTEST_SKIP() << "no network namespace (needs root)";
        PrivateBus::SetUp();
        ASSERT_TRUE(startAvahi()) << ReadFile(dir_.file("avahi.log"));
        ASSERT_TRUE(publish("Floor.2 Printer")) << ReadFile(dir_.file("publish.log"));
    }

    static inline bool network_ = false;
};

