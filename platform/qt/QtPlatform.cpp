/*
 * Fills one Platform from the objects it owns and those the caller passes; without decoders, its
 * own noDecoders_ stands in.
 */
#include "platform/qt/QtPlatform.h"

namespace korvane::qt {

QtPlatform::QtPlatform(EventLoop& events, MediaBackend& media, AudioDecoders& decoders)
    : platform_{boxes_, choosers_, shell_, settings_,       windows_,
                events, previews_, media,  silenceDialogs_, decoders} {}

QtPlatform::QtPlatform(EventLoop& events, MediaBackend& media)
    : QtPlatform(events, media, noDecoders_) {}

}  // namespace korvane::qt
