// What the console reporter does on a terminal, which the end-to-end tests cannot give the program.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sstream>

#include "cli/ConsoleReporter.h"
#include "engine/Messages.h"

namespace korvane::cli {
namespace {

// The console is built from the three streams, so they are declared before it and constructed
// first. It starts out as a terminal, and a test clears errorIsTerminal to act as a redirected
// stderr.
struct Streams {
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    Console console{out, err, in, true, true};
};

TEST(ConsoleReporterTest, AsksOnTheTerminalAndTakesOnlyYes) {
    for (const auto& [answer, expected] :
         {std::pair{"y\n", true}, {"Yes\n", true}, {"n\n", false}, {"\n", false}, {"", false}}) {
        Streams streams;
        streams.in.str(answer);
        ConsoleReporter reporter(streams.console, ReplacePolicy::AskOnTerminal);
        EXPECT_EQ(reporter.ConfirmReplace("x.wav"), expected) << answer;
        EXPECT_EQ(streams.err.str().rfind("x.wav exists. Do you want to replace it? [y/N] ", 0),
                  0u);
    }
}

TEST(ConsoleReporterTest, ShowsProgressOnATerminalOnlyAndEndsItsLine) {
    Streams terminal;
    ConsoleReporter shown(terminal.console, ReplacePolicy::AskOnTerminal);
    shown.WritingPiece({}, 1, 1);
    shown.Progress(0, 200);
    shown.Progress(1, 200);  // still 0 %: not rewritten
    shown.Progress(100, 200);
    shown.Progress(200, 200);
    shown.EndProgress();
    shown.ShowMessage(msg::kSplittingDone);
    EXPECT_EQ(terminal.err.str(), "\rSplitting: 0%\rSplitting: 50%\rSplitting: 100%\n");
    EXPECT_EQ(terminal.out.str(), "Splitting is done!\n");

    Streams redirected;
    redirected.console.errorIsTerminal = false;
    ConsoleReporter silent(redirected.console, ReplacePolicy::AskOnTerminal);
    silent.BeginProgress();
    silent.Progress(100, 200);
    silent.EndProgress();
    silent.ShowFailure(msg::kCanNotSplit);
    EXPECT_EQ(redirected.err.str(), "korvane-split: Can not split the WAV file!\n");
    EXPECT_EQ(redirected.out.str(), "");
}

TEST(ConsoleReporterTest, FailuresNameTheFileAndTheSystemsReason) {
    Streams streams;
    ConsoleReporter reporter(streams.console, ReplacePolicy::AskOnTerminal);
    reporter.ShowFailure(msg::kCanNotOpenOutput, "out/a.wav", ENOENT);
    reporter.ShowFailure(msg::kStartBeyondEnd);
    EXPECT_EQ(streams.err.str(),
              "korvane-split: out/a.wav: Can not open the output WAV file! (No such file or "
              "directory)\n"
              "korvane-split: The Start Time is bigger than the End Time!\n");
}

TEST(ConsoleReporterTest, TheStopSignalStopsTheCut) {
    Streams streams;
    volatile std::sig_atomic_t signal = 0;
    streams.console.stopSignal = &signal;
    ConsoleReporter reporter(streams.console, ReplacePolicy::AskOnTerminal);
    EXPECT_FALSE(reporter.StopRequested());
    // The console holds a pointer to this variable, so the reporter sees a value stored after it
    // was built, as a signal handler would store it.
    signal = SIGINT;
    EXPECT_TRUE(reporter.StopRequested());
}

}  // namespace
}  // namespace korvane::cli
