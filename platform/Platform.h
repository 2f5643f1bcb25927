#pragma once

#include "platform/AudioDecoder.h"
#include "platform/Boxes.h"
#include "platform/Choosers.h"
#include "platform/EventLoop.h"
#include "platform/MainWindow.h"
#include "platform/MediaBackend.h"
#include "platform/PreviewView.h"
#include "platform/Settings.h"
#include "platform/SilenceDialogView.h"

namespace korvane {

// The services the application is written against. app/ fills it with the real implementations,
// tests with the fakes of tests/fakes/.
struct Platform {
    Boxes& boxes;
    Choosers& choosers;
    Shell& shell;
    SettingsStore& settings;
    WindowFactory& windows;
    EventLoop& events;
    PreviewViews& previews;
    MediaBackend& media;
    SilenceDialogViews& silenceDialogs;
    AudioDecoders& decoders;
};

}  // namespace korvane
