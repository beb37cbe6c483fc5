#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>

#include "platform/Forms.h"
#include "platform/Session.h"

namespace {

// Each case runs in a program of its own, as the signals' handling is set up once per program.
class TerminationSignalsDeathTest : public testing::Test {
  protected:
    TerminationSignalsDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(TerminationSignalsDeathTest, TheFirstEndsTheLoopOnceTheRunningHandlerReturns) {
    EXPECT_EXIT(
        {
            TApplication application("quatrolle");
            EndOnTerminationSignals();
            std::raise(SIGTERM);
            const bool endedInsideTheHandler = Application->Terminated();
            Application->ProcessMessages();
            std::exit(!endedInsideTheHandler && Application->Terminated() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

struct SignalPair {
    const char* name;
    int first;
    int second;
};

void PrintTo(const SignalPair& c, std::ostream* out) {
    *out << c.name;
}

const SignalPair kPairs[] = {
    {"ctrl_c_twice", SIGINT, SIGINT},
    {"sigterm_twice", SIGTERM, SIGTERM},
    {"sigterm_then_ctrl_c", SIGTERM, SIGINT},
    {"ctrl_c_then_sigterm", SIGINT, SIGTERM},
};

class SecondSignalDeathTest : public TerminationSignalsDeathTest,
                              public testing::WithParamInterface<SignalPair> {};

// The display may hang, so that the running handler never returns; a second signal still
// ends the program.
TEST_P(SecondSignalDeathTest, EndsTheProgramAtOnce) {
    const SignalPair& c = GetParam();
    EXPECT_EXIT(
        {
            TApplication application("quatrolle");
            EndOnTerminationSignals();
            std::raise(c.first);
            std::raise(c.second);
            std::exit(0);
        },
        testing::KilledBySignal(c.second), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SecondSignalDeathTest, testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
