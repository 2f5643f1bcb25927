#pragma once

#include <cstdint>

namespace korvane {

// The seek slider of the main window: kSteps steps for the whole length of the media, whatever
// that length is. A press of the left button on it freezes the position readout (IsTracking) so
// that the thumb stays under the mouse; the end of the mouse capture then seeks once (the
// window's OnReleasedCaptureSeek). A step of the keys or the wheel seeks at once
// (OnSeekStepped).
class CSeekSlider {
  public:
    static constexpr int kSteps = 600;
    // Clicking the channel beside the thumb moves it by a fifth of the range, as sliders do.
    static constexpr int kPageSize = kSteps / 5;

    // The left button went down on the slider / came up from it. The window system moves the
    // thumb and takes and gives up the mouse capture itself.
    void OnLButtonDown() { m_bTracking = true; }
    void OnLButtonUp() { m_bTracking = false; }
    // True while the left button is held on the slider.
    bool IsTracking() const { return m_bTracking; }

    // The slider position that a playback position stands for: pos / stop of the way, truncated,
    // 0 when the stop position is 0; kept within 0 to kSteps.
    static int PosFromTime(std::int64_t pos, std::int64_t stop);
    // The playback position that slider position p stands for: p / kSteps of the stop position,
    // truncated toward zero.
    static std::int64_t TimeFromPos(int p, std::int64_t stop);

  private:
    bool m_bTracking = false;
};

}  // namespace korvane
