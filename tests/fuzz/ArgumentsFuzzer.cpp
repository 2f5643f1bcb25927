// korvane-split's argument parser on any arguments: the input is split at zero bytes into the
// words that follow the program's name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/Arguments.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using korvane::cli::CommandLine;

// A time in whole seconds read back from the plain seconds it stands for is the same time.
void CheckTimeReadsBack(const korvane::cli::TimeArgument& time) {
    // Only times spelled as plain seconds are held to this; other spellings pass unchecked.
    if (time.spelling.kind != korvane::TimeSpelling::Kind::kSeconds) {
        return;
    }
    // A time of 90 whole seconds is written as "90" and must parse to 90 seconds again with no
    // fraction digits. Any fraction in the original is left out of the comparison.
    const auto again = korvane::cli::ParseTimeArgument(std::to_string(time.spelling.wholeSeconds));
    FUZZ_CHECK(again && again->spelling.kind == korvane::TimeSpelling::Kind::kSeconds &&
               again->spelling.wholeSeconds == time.spelling.wholeSeconds &&
               again->spelling.fractionDigits.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data),
                                size);  // NOLINT: bytes as text
    std::vector<std::string_view> words;
    for (std::size_t from = 0; from <= text.size() && words.size() < 16;) {
        const std::size_t zero = std::min(text.find('\0', from), text.size());
        words.push_back(text.substr(from, zero - from));
        from = zero + 1;
    }
    for (std::string_view word : words) {
        if (const auto time = korvane::cli::ParseTimeArgument(word)) {
            FUZZ_CHECK(time->text == word);
            CheckTimeReadsBack(*time);
        }
    }

    const auto result = korvane::cli::ParseCommandLine(words);
    if (const auto* error = std::get_if<korvane::cli::UsageError>(&result)) {
        FUZZ_CHECK(!error->message.empty());
        return 0;
    }
    const auto has = [&words](std::string_view word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    // Help and the version are asked for only by their options.
    if (std::holds_alternative<korvane::cli::HelpRequest>(result)) {
        FUZZ_CHECK(has("--help") || has("-h"));
        return 0;
    }
    if (std::holds_alternative<korvane::cli::VersionRequest>(result)) {
        FUZZ_CHECK(has("--version"));
        return 0;
    }
    const auto* command = std::get_if<CommandLine>(&result);
    FUZZ_CHECK(command != nullptr);
    // Every command names its source among the words; only 'range', 'channels' and 'join' take
    // --overwrite.
    FUZZ_CHECK(std::find(words.begin(), words.end(), command->sourcePath) != words.end());
    const std::string& name = command->name;
    FUZZ_CHECK(!command->overwrite || name == "range" || name == "channels" || name == "join");
    if (name == "range") {
        CheckTimeReadsBack(command->start);
        CheckTimeReadsBack(command->end);
        FUZZ_CHECK(std::find(words.begin(), words.end(), command->outputPath) != words.end());
    } else if (name == "parts") {
        FUZZ_CHECK(command->count >= 1);
        FUZZ_CHECK(std::find(words.begin(), words.end(), command->outputFolder) != words.end());
    } else if (name == "every") {
        CheckTimeReadsBack(command->length);
        FUZZ_CHECK(std::find(words.begin(), words.end(), command->outputFolder) != words.end());
    } else if (name == "marks") {
        FUZZ_CHECK(std::find(words.begin(), words.end(), command->listPath) != words.end());
    } else if (name == "silence") {
        FUZZ_CHECK(command->printMarks || has(command->outputFolder));
        FUZZ_CHECK(command->silence.cutAt >= 0 && command->silence.cutAt <= 1);
    } else if (name == "markers") {
        // It either prints the markers or writes them, never both.
        FUZZ_CHECK(!command->json || (!command->clearMarkers && command->listPath.empty()));
        FUZZ_CHECK(!(command->clearMarkers && !command->listPath.empty()));
    } else if (name == "channels") {
        FUZZ_CHECK(has(command->outputFolder));
    } else if (name == "join") {
        // The pieces and then the output, all among the words.
        FUZZ_CHECK(!command->joinPieces.empty() &&
                   command->joinPieces.front() == command->sourcePath);
        FUZZ_CHECK(has(command->outputPath));
    } else {
        FUZZ_CHECK(name == "info");
    }
    return 0;
}
