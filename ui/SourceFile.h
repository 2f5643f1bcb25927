#pragma once

// What the main window knows of its open source file, in one place: the one open descriptor with
// its layout, the length the window measured and the title it shows. Empty while no file is open.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/Failure.h"
#include "engine/OpenWav.h"
#include "engine/WavLayout.h"
#include "platform/MediaBackend.h"

namespace korvane {

class SourceFile {
  public:
    // No file open.
    SourceFile() = default;
    // An opened file; wav is never null, length100Ns is above 0.
    SourceFile(std::shared_ptr<OpenedWav> wav, std::int64_t length100Ns, std::string title);

    bool IsOpen() const { return m_wav != nullptr; }

    // A file open for listening and watching only (not a WAV the window can cut: an Ogg, WebM or
    // MP4 file, an MP3 even named .wav): why it is not cut. Empty for a WAV.
    const Failure& NotCuttable() const { return m_notCuttable; }
    void SetNotCuttable(Failure why) { m_notCuttable = std::move(why); }

    // The path as it was opened; empty when none is open.
    const std::string& Path() const;
    // "name  (hh:mm:ss)"; empty when none is open.
    const std::string& Title() const { return m_title; }
    // The probed layout (nFileSize set); a default layout when none is open.
    const WavLayout& Layout() const;
    std::uint32_t SampleRate() const { return Layout().nSampleRate; }
    // The length in 100-ns units, and in whole seconds (truncated); 0 when none is open.
    std::int64_t Length() const { return m_length100Ns; }
    int TotalSeconds() const { return static_cast<int>(m_length100Ns / kUnitsPerSecond); }
    // One past the last sample byte, and the sample frames before it; 0 when none is open.
    std::int64_t DataEnd() const { return m_wav ? m_wav->dataEnd : 0; }
    std::int64_t TotalFrames() const { return m_wav ? m_wav->totalFrames : 0; }

    // The one descriptor, its layout and length, every cut and every reader of the file goes
    // through; null when none is open. Shared, so that work on the source may keep it past a
    // close.
    const std::shared_ptr<OpenedWav>& Wav() const { return m_wav; }

  private:
    std::shared_ptr<OpenedWav> m_wav;
    std::int64_t m_length100Ns = 0;
    std::string m_title;
    Failure m_notCuttable;
};

}  // namespace korvane
