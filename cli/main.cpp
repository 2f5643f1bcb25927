// korvane-split: cuts WAV files from the command line, by copying bytes.

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void RememberStopSignal(int signal) {
    g_stopSignal = signal;
}

// Every signal that would end the program (Ctrl-C, SIGTERM, SIGHUP when the terminal closes, ...)
// lets the cut stop at its next check instead, so that what it leaves on disk is whole; a second
// signal can not interrupt that cleaning up. A file-size limit ends in the write error's message.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = RememberStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGPIPE}) {
        (void)sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGPIPE}) {
        (void)sigaction(signal, &action, nullptr);
    }
    (void)std::signal(SIGXFSZ, SIG_IGN);
}

// Ends the program by the signal that stopped it, as the shell expects of an interrupted program.
[[noreturn]] void EndBySignal(int signal) {
    (void)std::signal(signal, SIG_DFL);
    (void)std::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korvane::cli;
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParseResult parsed = ParseCommandLine(args);

    if (std::holds_alternative<HelpRequest>(parsed)) {
        std::cout << UsageText() << std::flush;
        return std::cout ? kExitDone : kExitFailed;
    }
    if (std::holds_alternative<VersionRequest>(parsed)) {
        std::cout << VersionText() << std::flush;
        return std::cout ? kExitDone : kExitFailed;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        std::cerr << kProgramName << ": " << error->message << '\n'
                  << "Try '" << kProgramName << " --help' for more information.\n";
        return kExitUsage;
    }
    CatchStopSignals();
    Console console{
        std::cout,    std::cerr, std::cin, isatty(STDIN_FILENO) == 1, isatty(STDERR_FILENO) == 1,
        &g_stopSignal};
    const int status = RunCommand(std::get<CommandLine>(parsed), console);
    if (g_stopSignal != 0) {
        EndBySignal(static_cast<int>(g_stopSignal));
    }
    return status;
}
