// One net-snmp agent in a private network namespace, shared by every test of
// a suite. The suite names its agent and how to tell that it answers:
//
//     class MyDevice : public SnmpAgentSuite<MyDevice> {
//     public:
//         static ChildProcess* StartAgent(const TempDir& dir);  // StartSnmpAgent...
//         static bool AgentAnswers();                           // one read that must succeed
//     };
//
// StartAgent also makes whatever else the suite's tests talk to (addresses,
// names, sockets), and gives null when it cannot; a suite that keeps such
// peers frees them in its own TearDownTestSuite, after this one's. A suite
// whose tests need another fixture too names it as Base: its SetUp runs once
// the agent is known to answer.
//
// Without the right to make a namespace (or the suite's peers) every test of
// the suite skips; an agent that never answers fails each test with the
// agent's log.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "testsupport/Peers.h"

template <class Suite, class Base = ::testing::Test>
class SnmpAgentSuite : public Base {
protected:
    static void SetUpTestSuite() {
        if (!EnterPrivateNetwork()) return;
        agentDir_ = std::make_unique<TempDir>();
        agent_.reset(Suite::StartAgent(*agentDir_));
        ready_ = agent_ && WaitFor([] { return Suite::AgentAnswers(); });
    }
    static void TearDownTestSuite() {
        agent_.reset();  // stopped before its folder goes
        agentDir_.reset();
        ready_ = false;
    }
    // A suite's own SetUp calls this first and returns when the test is
    // skipped or has failed (IsSkipped(), HasFatalFailure()).
    void SetUp() override {
        if (!agent_) GTEST_SKIP() << "no network namespace for the agent (needs root)";
        ASSERT_TRUE(ready_) << testsupport::readFile(agentDir_->file("snmpd.log"));
        Base::SetUp();
    }
    // The agent's folder (its configuration, scripts and log).
    static const TempDir& AgentDir() { return *agentDir_; }

private:
    static inline std::unique_ptr<TempDir> agentDir_;
    static inline std::unique_ptr<ChildProcess> agent_;
    static inline bool ready_ = false;
};
