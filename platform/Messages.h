#pragma once

// Numbered window messages, commands and notifications. Windows of the platform layer deliver user
// actions, timers and posted messages to their handler as these numbers, so that the dialog's and
// the player's dispatch tables can be written and tested without a window system.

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
inline constexpr unsigned WM_MOVE = 0x0003;
inline constexpr unsigned WM_SIZE = 0x0005;
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_QUERYDRAGICON = 0x0037;
inline constexpr unsigned WM_NOTIFY = 0x004E;
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_KEYUP = 0x0101;
inline constexpr unsigned WM_COMMAND = 0x0111;     // wParam: (notification code << 16) | id
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;  // wParam: the system command
inline constexpr unsigned WM_TIMER = 0x0113;       // wParam: the timer id
inline constexpr unsigned WM_HSCROLL = 0x0114;
inline constexpr unsigned WM_VSCROLL = 0x0115;
inline constexpr unsigned WM_MOUSEMOVE = 0x0200;
inline constexpr unsigned WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned WM_MBUTTONDOWN = 0x0207;
inline constexpr unsigned WM_MBUTTONUP = 0x0208;
inline constexpr unsigned WM_USER = 0x0400;

// Messages of our own.
inline constexpr unsigned WM_POSITIONTICK =
    WM_USER + 3;  // player -> main dialog: positions refreshed
inline constexpr unsigned WM_GRAPHNOTIFY =
    WM_USER + 13;  // media graph -> preview window: events queued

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

// Mouse messages: lParam holds the client point, x in the low 16 bits and y in the next 16, both
// signed; wParam holds the buttons and modifier keys that are down.
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_RBUTTON = 0x0002;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr unsigned MK_MBUTTON = 0x0010;

// WM_SIZE: wParam says how, lParam holds the new client width (low 16 bits) and height.
inline constexpr unsigned SIZE_RESTORED = 0;
inline constexpr unsigned SIZE_MINIMIZED = 1;

// Keys (WM_KEYDOWN, WM_KEYUP wParam).
inline constexpr unsigned VK_ESCAPE = 0x1B;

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
