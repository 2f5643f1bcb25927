/*
 * Opens the source WAV file, then either prints its markers or writes a new set. For a new set,
 * the list is read and its starts are aligned to the format's blocks before the WAV writer is
 * called, in place or for a copy. Notes and refusals go to stderr and results to stdout, so piped
 * output holds nothing but the markers or the closing message.
 */
#include "cli/MarkersCommand.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/MarkersOutput.h"
#include "engine/MarkerLists.h"
#include "engine/MarkerWriter.h"
#include "engine/OpenWav.h"
#include "engine/Plan.h"

namespace korvane::cli {

namespace {

void PrintNotes(const std::vector<std::string>& notes, const std::string& path, Console& console) {
    for (const std::string& note : notes) {
        console.err << kProgramName << ": " << path << ": " << note << '\n';
    }
    console.err << std::flush;
}

// Prints the refusal and returns kExitFailed, so that callers can report and leave in one
// statement. A systemError of 0 means there is no system reason to add.
int Refuse(const std::string& text, const std::string& path, int systemError, Console& console) {
    console.err << kProgramName << ": " << path << ": " << text;
    if (systemError != 0) {
        console.err << " (" << std::strerror(systemError) << ")";
    }
    console.err << '\n' << std::flush;
    return kExitFailed;
}

// Output is buffered, so a full disk or a closed pipe may show only at the flush; testing it here
// lets the exit status tell of lost output. A write that failed earlier also ends up here, because
// the stream keeps its error state.
int Flushed(Console& console) {
    if (!console.out.flush()) {
        console.err << kProgramName << ": Can not write to the standard output!\n" << std::flush;
        return kExitFailed;
    }
    return kExitDone;
}

int PrintMarkers(const CommandLine& command, const OpenedWav& wav, Console& console) {
    WavMarkers markers;
    if (!ReadWavMarkers(*wav.source, wav.layout, wav.dataEnd, markers)) {
        return Refuse(ErrorText(ErrorCode::kCanNotReadSource), wav.path, wav.source->SystemError(),
                      console);
    }
    PrintNotes(markers.notes, wav.path, console);
    // Having no markers is a success: the note goes to stderr, and stdout stays empty even when
    // JSON was asked for.
    if (markers.markers.empty()) {
        PrintNotes({"the WAV file holds no marker"}, wav.path, console);
        return kExitDone;
    }
    console.out << (command.json ? MarkersJson(markers.markers)
                                 : MarkersLabelText(markers.markers, wav.layout.nSampleRate));
    return Flushed(console);
}

// The markers of the list, on the source's timeline; a block format's start at their block.
Parsed<std::vector<WavMarker>> MarkersToSet(const CommandLine& command, const OpenedWav& wav,
                                            Console& console) {
    // Clearing is setting an empty list, so it takes the same writing path as a real list and
    // reads no list file.
    if (command.clearMarkers) {
        return std::vector<WavMarker>{};
    }
    const CutListContext context{wav.layout.nSampleRate, wav.totalFrames, wav.path, command.pregap};
    Parsed<WavMarkers> list = ReadListMarkers(command.listPath, context);
    if (!list) {
        return list.Error();
    }
    PrintNotes(list->notes, command.listPath, console);
    // At least 1, so that the division below can not be by zero.
    const std::int64_t perBlock = std::max<std::int64_t>(FramesPerBlock(wav.layout), 1);
    for (WavMarker& marker : list->markers) {
        // Decided before the start moves, because the unchanged end would then lie behind the new
        // start.
        const bool point = !marker.IsRegion();
        // Integer division rounds down to the block's first frame: with 505 frames per block,
        // frame 1200 becomes 1200 / 505 * 505 = 1010. A point's end follows its start, while a
        // region keeps its end.
        marker.firstFrame = marker.firstFrame / perBlock * perBlock;
        if (point) {
            marker.endFrame = marker.firstFrame;
        }
    }
    return std::move(list->markers);
}

int SetMarkers(const CommandLine& command, const OpenedWav& wav, Console& console) {
    const Parsed<std::vector<WavMarker>> markers = MarkersToSet(command, wav, console);
    if (!markers) {
        return Refuse(FailureText(markers.Error()), command.listPath, 0, console);
    }
    const std::string& target = command.copyPath.empty() ? wav.path : command.copyPath;
    const Failure failure = command.copyPath.empty()
                                ? WriteMarkersInPlace(wav.path, *markers)
                                : WriteMarkersToCopy(wav.path, command.copyPath, *markers);
    if (failure) {
        return Refuse(FailureText(failure), failure.path, failure.systemError, console);
    }
    console.out << markers->size() << (markers->size() == 1 ? " marker is" : " markers are")
                << " written into " << target << ".\n";
    return Flushed(console);
}

}  // namespace

int RunMarkersCommand(const CommandLine& command, Console& console) {
    const OpenWavResult opened = OpenWav(command.sourcePath);
    if (opened.failure) {
        return Refuse(ErrorText(opened.failure.code), command.sourcePath,
                      opened.failure.systemError, console);
    }
    // Clearing or a list file selects writing; with neither, the command just reads.
    if (command.clearMarkers || !command.listPath.empty()) {
        return SetMarkers(command, opened.wav, console);
    }
    return PrintMarkers(command, opened.wav, console);
}

}  // namespace korvane::cli
