#pragma once

// Writing one piece: the source's header, one byte range of its sample data, then the two size
// fields rewritten to describe the new file.

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Reporter.h"

namespace korvane {

// What one cut command carries from piece to piece: the reporter, the wait cursor (begun once when
// the first output is open, ended once before the next box or at the end), the copy buffer and the
// progress over the command's sample bytes.
class CutSession {
  public:
    CutSession(Reporter& reporter, std::int64_t totalSampleBytes);
    CutSession(const CutSession&) = delete;
    CutSession& operator=(const CutSession&) = delete;

    void BeginWaitCursor();
    void EndWaitCursor();

    // Both end the wait cursor first, if it is showing.
    void DialogBox(std::string_view text, std::string_view caption);
    void ApplicationBox(std::string_view text);

    void AddCopiedSampleBytes(std::int64_t bytes);
    std::vector<char>& CopyBuffer();

  private:
    Reporter& reporter_;
    std::int64_t totalSampleBytes_;
    std::int64_t copiedSampleBytes_ = 0;
    std::int64_t lastReported_ = 0;
    bool waitCursorBegun_ = false;
    bool waitCursorEnded_ = false;
    std::vector<char> copyBuffer_;
};

// Length of the output file that range makes, header included. A range starting at 0 is the
// source's bytes from the beginning, header and all.
std::int64_t PieceLength(const CutRange& range, const WavLayout& layout);

// Whether the piece's RIFF size (its length - 8) fits the 32-bit size fields.
bool PieceFitsSizeFields(const CutRange& range, const WavLayout& layout);

// Writes one piece into output, an open file descriptor that this call always closes. On failure
// (a write, a read error, or an error reported on closing) it ends the wait cursor, shows
// "Can not write the output WAV file!" and returns false; what was written stays on disk.
// A piece too large for its size fields is refused before anything is written.
bool WritePiece(std::FILE* source, int output, const CutRange& range, const WavLayout& layout,
                CutSession& session);

}  // namespace korvane
