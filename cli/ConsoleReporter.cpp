/*
 * Puts percentages, questions, failures and messages on the console's streams. The state its
 * methods share is shownPercent_: -1 means no progress line is open, and a value from 0 up means
 * one stands unfinished on stderr. ShowMessage and ShowFailure close that line before they print,
 * so their text starts on a line of its own.
 */
#include "cli/ConsoleReporter.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "cli/Arguments.h"

namespace korvane::cli {

ConsoleReporter::ConsoleReporter(Console& console, ReplacePolicy policy)
    : console_(console), policy_(policy) {}

void ConsoleReporter::ShowMessage(std::string_view text) {
    FinishProgressLine();
    console_.out << text << '\n' << std::flush;
}

void ConsoleReporter::ShowFailure(std::string_view text, std::string_view path, int systemError) {
    FinishProgressLine();
    console_.err << kProgramName << ": ";
    if (!path.empty()) {
        console_.err << path << ": ";
    }
    console_.err << text;
    if (systemError != 0) {
        console_.err << " (" << std::strerror(systemError) << ')';
    }
    console_.err << '\n' << std::flush;
}

bool ConsoleReporter::AskYesNo(std::string_view text) {
    if (policy_ == ReplacePolicy::Replace) {
        return true;
    }
    if (!console_.inputIsTerminal) {
        console_.err << text << '\n'
                     << "Not replaced: there is no terminal to answer on "
                        "(give --overwrite to replace it).\n"
                     << std::flush;
        return false;
    }
    console_.err << text << " [y/N] " << std::flush;
    std::string answer;
    // End of input or a read error counts as No; the newline ends the prompt line that the user
    // never completed.
    if (!std::getline(console_.in, answer)) {
        console_.err << '\n' << std::flush;
        return false;
    }
    // The first character alone decides: "yes" and "Y" agree, while an empty line or " y" is a No.
    return !answer.empty() && (answer.front() == 'y' || answer.front() == 'Y');
}

bool ConsoleReporter::ConfirmReplace(const std::string& path) {
    return AskYesNo(ReplaceQuestionText(path));
}

void ConsoleReporter::BeginProgress() {
    shownPercent_ = -1;
}

void ConsoleReporter::EndProgress() {
    FinishProgressLine();
}

void ConsoleReporter::WritingPiece(const PlannedPiece& /*piece*/, int number, int /*count*/) {
    if (number == 1) {
        BeginProgress();
    }
}

// Writes only when the whole percentage changes: 1 of 3 gives 33, and later calls that still give
// 33 print nothing. A total of zero or less returns before the division.
void ConsoleReporter::Progress(std::int64_t done, std::int64_t total) {
    if (!console_.errorIsTerminal || total <= 0) {
        return;
    }
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == shownPercent_) {
        return;
    }
    shownPercent_ = percent;
    console_.err << '\r' << caption_ << ": " << percent << '%' << std::flush;
}

bool ConsoleReporter::StopRequested() {
    return console_.stopSignal != nullptr && *console_.stopSignal != 0;
}

void ConsoleReporter::FinishProgressLine() {
    if (shownPercent_ >= 0) {
        console_.err << '\n' << std::flush;
        shownPercent_ = -1;
    }
}

}  // namespace korvane::cli
