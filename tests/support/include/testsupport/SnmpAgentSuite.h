// One net-snmp agent in a private network namespace, shared by every test of
// a suite. The suite names its agent and how to tell that it answers:
//
//     class MyDevice : public SnmpAgentSuite<MyDevice> {
//     public:
//         static ChildProcess* StartAgent(const TempDir& dir);  // StartSnmpAgent...
//         static bool AgentAnswers();                           // one read that must succeed
//     };
//
// Without the right to make a namespace every test of the suite skips; an
// agent that never answers fails each test with the agent's log.
#pragma once

#include <gtest/gtest.h>

#include "testsupport/Peers.h"

template <class Suite>
class SnmpAgentSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!EnterPrivateNetwork()) return;
        dir_ = new TempDir;
        agent_ = Suite::StartAgent(*dir_);
        ready_ = WaitFor([] { return Suite::AgentAnswers(); });
    }
    static void TearDownTestSuite() {
        delete agent_;
        delete dir_;
        agent_ = nullptr;
        dir_ = nullptr;
        ready_ = false;
    }
    // A suite's own SetUp calls this first and returns when the test is
    // skipped or has failed (IsSkipped(), HasFatalFailure()).
    void SetUp() override {
        if (!dir_) GTEST_SKIP() << "no network namespace (needs root)";
        ASSERT_TRUE(ready_) << testsupport::readFile(dir_->file("snmpd.log"));
    }
    // The agent's folder (its configuration, scripts and log).
    static const TempDir& AgentDir() { return *dir_; }

private:
    static inline TempDir* dir_ = nullptr;
    static inline ChildProcess* agent_ = nullptr;
    static inline bool ready_ = false;
};
