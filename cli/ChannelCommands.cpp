/*
 * Splits a WAV file's channels into files and joins several WAV files into one, both in the same
 * order of steps. Sources are opened and checked first, and a refusal ends the command before the
 * engine is asked to write. A dry run prints its tab-separated lines and returns at that point.
 * Otherwise the engine writes, the result is reported, and only a kExitDone status leads on to the
 * proof, which works out the expected hashes from the sources again. The opened sources must
 * therefore live until the proof has returned.
 */
#include "cli/ChannelCommands.h"

#include <ostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Proof.h"
#include "engine/Channels.h"
#include "engine/CutJob.h"
#include "engine/Join.h"
#include "engine/OpenWav.h"
#include "engine/WaveMetadata.h"
#include "ixml/Ixml.h"

namespace korvane::cli {

namespace {

// Makes the same choice as PolicyOf in Commands.cpp, so a change to what --overwrite means belongs
// in both.
ConsoleReporter MakeReporter(const CommandLine& command, Console& console) {
    return {console, command.overwrite ? ReplacePolicy::Replace : ReplacePolicy::AskOnTerminal};
}

// The file of each group: what {channel} says of it and the iXML it keeps.
ChannelPlan PlanChannels(const SourceMetadata& metadata, const ChannelSource& source,
                         const std::vector<ChannelGroup>& groups) {
    const std::vector<char> ixml = IxmlChunkOf(metadata);
    // Without iXML the list still gets one empty name per channel, so the unchecked index below
    // stays in range and the name falls through to the speaker or the number.
    const std::vector<std::string> tracks =
        ixml.empty() ? std::vector<std::string>(metadata.layout.nChannels)
                     : IxmlTrackNames(ixml, metadata.layout.nChannels);
    ChannelPlan plan;
    for (const ChannelGroup& group : groups) {
        ChannelPiece piece;
        piece.group = group;
        // Channels count from 0 here and from 1 in names. A group of channels 0 and 1 whose first
        // track is called "Boom", the second having neither track name nor speaker, becomes
        // "Boom+2".
        for (const int channel : group) {
            std::string name = tracks[static_cast<std::size_t>(channel)];
            if (name.empty()) {
                name = SpeakerName(source.mask, channel);
            }
            if (name.empty()) {
                name = std::to_string(channel + 1);
            }
            // The number is a last resort that is never empty, so an empty channelName can only
            // mean the group's first channel, which gets no '+' before it.
            if (!piece.channelName.empty()) {
                piece.channelName += '+';
            }
            piece.channelName += name;
        }
        if (!ixml.empty()) {
            piece.ixml = IxmlForGroup(ixml, group);
        }
        plan.pieces.push_back(std::move(piece));
    }
    return plan;
}

// The plan of a channels command, named; reported and empty when it can not be made.
std::optional<ChannelPlan> BuildChannelPlan(const CommandLine& command, OpenedWav& wav,
                                            ConsoleReporter& reporter) {
    SourceMetadata metadata;
    if (!ReadSourceMetadata(*wav.source, wav.layout, metadata)) {
        ReportFailure(reporter,
                      {ErrorCode::kCanNotReadSource, wav.path, wav.source->SystemError()});
        return std::nullopt;
    }
    if (const auto refusal = ChannelSplitRefusal(metadata)) {
        reporter.ShowFailure(*refusal, wav.path);
        return std::nullopt;
    }
    const ChannelSource source = ReadChannelSource(metadata);
    // One group per channel is the default; a --channels list replaces it whole, after being
    // parsed against this file's channel count.
    std::vector<ChannelGroup> groups = EveryChannel(wav.layout.nChannels);
    if (command.channelList) {
        const auto parsed = ParseChannelList(*command.channelList, wav.layout.nChannels);
        if (!parsed) {
            reporter.ShowFailure(FailureText(parsed.Error()), wav.path);
            return std::nullopt;
        }
        groups = *parsed;
    }
    ChannelPlan plan = PlanChannels(metadata, source, groups);
    const std::string names = command.names.value_or(std::string(kDefaultChannelNameTemplate));
    // Naming comes after PlanChannels because the template can use each piece's channelName. A
    // refusal is shown against the --names option, not the source, even when the default template
    // was used.
    if (const auto error =
            NameChannelPieces(plan, names, command.sourcePath, command.outputFolder)) {
        reporter.ShowFailure(FailureText(*error), "--names '" + names + "'");
        return std::nullopt;
    }
    return plan;
}

}  // namespace

int RunChannels(const CommandLine& command, Console& console) {
    ConsoleReporter reporter = MakeReporter(command, console);
    OpenWavResult opened = OpenWav(command.sourcePath);
    if (opened.failure) {
        return ReportFailure(reporter, opened.failure);
    }
    OpenedWav& wav = opened.wav;
    if (command.outputFolder.empty()) {
        return ReportFailure(reporter, {ErrorCode::kOutputFolderEmpty, wav.path, 0});
    }
    const std::optional<ChannelPlan> plan = BuildChannelPlan(command, wav, reporter);
    if (!plan) {
        return kExitFailed;
    }
    // Stands after the plan, so a dry run refuses what a real run would refuse there, and before
    // MakeFolder, so it creates no folder.
    if (command.dryRun) {
        for (const ChannelPiece& piece : plan->pieces) {
            console.out << ChannelNumbers(piece.group) << '\t' << piece.outputPath << '\n';
        }
        // The stream is buffered, so a failed write may show only at the flush; without this test
        // a lost listing would still count as done.
        return console.out.flush() ? kExitDone : kExitFailed;
    }
    if (Failure failure = MakeFolder(command.outputFolder)) {
        return ReportFailure(reporter, failure);
    }
    reporter.BeginProgress();
    const CutResult result = ExecuteChannelPlan(wav, *plan, ConsoleHooks(reporter));
    if (const int status = ReportWritten(result, wav.path, reporter, console);
        status != kExitDone) {
        return status;
    }
    std::vector<std::string> paths;
    for (const ChannelPiece& piece : plan->pieces) {
        paths.push_back(piece.outputPath);
    }
    // The callback holds wav and plan by reference, which is sound only while both outlive this
    // call. It hashes from the same plan that was executed, so the two can not disagree about the
    // groups.
    const int status = ProveWritten(
        command, paths, {&wav},
        [&](const DigestMaker& hash, const CutHooks& hooks, std::vector<std::string>& hashes) {
            return ExpectedChannelHashes(wav, *plan, hash, hooks, hashes);
        },
        reporter, console);
    return console.out.flush() ? status : kExitFailed;
}

int RunJoin(const CommandLine& command, Console& console) {
    ConsoleReporter reporter = MakeReporter(command, console);
    std::vector<OpenedWav> pieces;
    // Every piece stays open until the function returns, since the join and the proof both read
    // from them. The first one that fails to open ends the command.
    for (const std::string& path : command.joinPieces) {
        OpenWavResult opened = OpenWav(path);
        if (opened.failure) {
            return ReportFailure(reporter, opened.failure);
        }
        pieces.push_back(std::move(opened.wav));
    }
    // Checked ahead of the dry run, so a listing is printed only for pieces whose formats passed.
    if (const Failure refusal = CheckJoinFormats(pieces)) {
        return ReportFailure(reporter, refusal);
    }
    if (command.dryRun) {
        // Pieces of 48000 and 96000 frames give lines numbered 1 and 2, then a "=" line with
        // 144000 and the output path.
        std::int64_t frames = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            console.out << i + 1 << '\t' << pieces[i].totalFrames << '\t' << pieces[i].path << '\n';
            frames += pieces[i].totalFrames;
        }
        console.out << "=\t" << frames << '\t' << command.outputPath << '\n';
        return console.out.flush() ? kExitDone : kExitFailed;
    }
    reporter.BeginProgress();
    const CutResult result = ExecuteJoin(pieces, command.outputPath, true, ConsoleHooks(reporter));
    if (const int status = ReportWritten(result, command.outputPath, reporter, console);
        status != kExitDone) {
        return status;
    }
    // These pointers point into the pieces vector, so they are taken once it is complete; adding a
    // piece afterwards could move the elements and leave them dangling.
    std::vector<const OpenedWav*> sources;
    sources.reserve(pieces.size());
    for (const OpenedWav& piece : pieces) {
        sources.push_back(&piece);
    }
    const int status = ProveWritten(
        command, {command.outputPath}, sources,
        [&](const DigestMaker& hash, const CutHooks& hooks, std::vector<std::string>& hashes) {
            // Makes exactly one empty slot for the one joined file; front() on an empty vector
            // would be undefined.
            hashes.assign(1, {});
            return ExpectedJoinHash(pieces, hash, hooks, hashes.front());
        },
        reporter, console);
    return console.out.flush() ? status : kExitFailed;
}

}  // namespace korvane::cli
