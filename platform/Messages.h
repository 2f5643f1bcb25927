#pragma once

// Numbered window messages, commands and notifications. Dialogs of the platform layer deliver user
// actions to their handler as these numbers.

#include <cstdint>

namespace korvane {

using WindowHandle = std::uintptr_t;  // 0: no window
inline constexpr WindowHandle kNoWindow = 0;

struct Message {
    unsigned id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// Window messages.
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_QUERYDRAGICON = 0x0037;
inline constexpr unsigned WM_NOTIFY = 0x004E;
inline constexpr unsigned WM_COMMAND = 0x0111;     // wParam: (notification code << 16) | id
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;  // wParam: the system command

// Dialog commands.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int ID_HELP = 57670;
inline constexpr unsigned BN_CLICKED = 0;

inline constexpr std::uintptr_t MakeCommand(int id, unsigned code = BN_CLICKED) {
    return (static_cast<std::uintptr_t>(code & 0xFFFF) << 16) |
           (static_cast<unsigned>(id) & 0xFFFF);
}
inline constexpr int CommandId(std::uintptr_t wParam) {
    return static_cast<int>(wParam & 0xFFFF);
}
inline constexpr unsigned CommandCode(std::uintptr_t wParam) {
    return static_cast<unsigned>((wParam >> 16) & 0xFFFF);
}

// WM_NOTIFY: lParam points at a NotifyHeader (or a structure that begins with one) that lives for
// the duration of the call; the handler may write result.
struct NotifyHeader {
    int idFrom = 0;
    int code = 0;
    std::intptr_t result = 0;
};

// Up-down: the user asks to move from iPos by iDelta. A result of 0 lets the control move.
struct NotifyUpDown {
    NotifyHeader hdr;
    int iPos = 0;
    int iDelta = 0;
};

inline constexpr int NM_RELEASEDCAPTURE = -16;  // slider: the mouse capture was released
inline constexpr int UDN_DELTAPOS = -722;       // up-down: position about to change (NotifyUpDown)
// Slider: the left mouse button went down on it / came up from it. The release is followed by
// NM_RELEASEDCAPTURE from the same slider. Keyboard moves send neither.
inline constexpr int NM_SLIDER_LBUTTONDOWN = -1001;
inline constexpr int NM_SLIDER_LBUTTONUP = -1002;

// System commands.
inline constexpr unsigned SC_CLOSE = 0xF060;

}  // namespace korvane
