#pragma once

// The window's own texts around the engine's words: the boxes' captions and the window's
// refusals of its own.
namespace korvane::msg {

inline constexpr const char* kCaptionError = "Error";
inline constexpr const char* kCaptionErrorLower = "error";
inline constexpr const char* kCaptionMessage = "Message";
inline constexpr const char* kCaptionWarning = "Warning";

inline constexpr const char* kOpenWavFirst = "Please open a WAV file first!";
// Before the name template's own reason.
inline constexpr const char* kCanNotName = "Can not name the pieces";

}  // namespace korvane::msg
