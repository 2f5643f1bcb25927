#pragma once

#include <cstdint>

#include "platform/Dialogs.h"

namespace korvane {

class CMainApp;

// The seek slider of the main window (trackbar 1012): 600 steps for the whole length of the media,
// whatever that length is. A press of the left button on it freezes the position readout (the
// application's m_bTracking) so that the thumb stays under the mouse; the release of the mouse
// capture then seeks once (the dialog's NM_RELEASEDCAPTURE handler). Keyboard moves notify nobody
// and so never seek: the next position tick puts the thumb back.
class CSeekSlider {
  public:
    static constexpr int kSteps = 600;
    // Clicking the channel beside the thumb moves it by a fifth of the range, as trackbars do.
    static constexpr int kPageSize = kSteps / 5;

    explicit CSeekSlider(CMainApp& app) : m_app(app) {}

    // Binds the slider to its control in the dialog; nullptr lets go of it.
    void Attach(DialogWindow* dialog, int id);

    // The left button went down on the slider / came up from it. The window system moves the
    // thumb and takes and gives up the mouse capture itself.
    void OnLButtonDown();
    void OnLButtonUp();

    int GetPos() const;
    void SetPos(int pos);  // redrawn; the control keeps it within 0 to kSteps

    // The slider position that a playback position stands for: pos / stop of the way, truncated,
    // 0 when the stop position is 0; kept within 0 to kSteps.
    static int PosFromTime(std::int64_t pos, std::int64_t stop);
    // The playback position that slider position p stands for: p / 600 of the stop position,
    // truncated toward zero.
    static std::int64_t TimeFromPos(int p, std::int64_t stop);

  private:
    CMainApp& m_app;
    DialogWindow* m_pDlg = nullptr;
    int m_nId = 0;
};

}  // namespace korvane
