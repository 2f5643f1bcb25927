#include "platform/qt/QtPlatform.h"

namespace korvane::qt {

QtPlatform::QtPlatform(EventLoop& events, MediaBackend& media)
    : platform_{boxes_, choosers_, shell_, settings_,      windows_,
                events, previews_, media,  silenceDialogs_} {}

}  // namespace korvane::qt
