#pragma once

#include "platform/Boxes.h"
#include "platform/Choosers.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/MediaBackend.h"
#include "platform/PreviewView.h"
#include "platform/Settings.h"
#include "platform/Windows.h"

namespace korvane {

// The services the application is written against. app/ fills it with the real implementations,
// tests with the fakes of tests/fakes/.
struct Platform {
    Boxes& boxes;
    Choosers& choosers;
    Shell& shell;
    SettingsStore& settings;
    WindowSystem& windows;
    DialogFactory& dialogs;
    EventLoop& events;
    PreviewViews& previews;
    MediaBackend& media;
};

}  // namespace korvane
