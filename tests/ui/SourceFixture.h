#pragma once

// The main window with sources opened the way the user opens them: "Open WAV", the file dialog
// answering with a path, and the media-graph service knowing the file's length. The player is the
// real one, on the fake media graph and the virtual clock.

#include <cstdint>
#include <string>

#include "player/MediaPlayer.h"
#include "tests/ui/UiFixture.h"

namespace korvane::test {

inline constexpr std::int64_t kSecond = kUnitsPerSecond;

class SourceFixture : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }

    // Writes bytes as name into the temporary folder and, unless length is empty, declares it to
    // the media-graph service with that length. Returns its path. The length of a PCM file comes
    // from its bytes, so the default file is one whose length only the media graph can tell.
    std::string AddSource(const std::string& name, std::optional<std::int64_t> length,
                          const Bytes& bytes = MakeCompressedTenSecondWav());
    // Answers the next file dialog with path (its name as the file title) and presses Open WAV.
    void ChooseAndOpen(const std::string& path);
    // AddSource, then ChooseAndOpen; expects the open to succeed.
    std::string OpenSource(const std::string& name, std::int64_t length,
                           const Bytes& bytes = MakeCompressedTenSecondWav());

    // Puts the stopped player's graph at pos and lets one position tick reach the window.
    void TickAt(std::int64_t pos);

    // The left button goes down on the slider and the trackbar moves the thumb to thumb.
    void PressSlider(int thumb);
    // The button comes up: the slider reports it, then the end of the mouse capture.
    void ReleaseSlider();

    void Paint() { dlg->OnPaint(); }
    std::string Readout() const { return window->GetItemText(res::IDC_POSITION); }
    int Thumb() const { return window->SeekPos(); }
    // The seeks asked of the media graph, in order.
    std::vector<std::int64_t> Seeks() const;
};

}  // namespace korvane::test
