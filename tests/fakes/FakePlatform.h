#pragma once

#include "platform/Platform.h"
#include "tests/fakes/FakeBoxes.h"
#include "tests/fakes/FakeChoosers.h"
#include "tests/fakes/FakeDialogs.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/fakes/FakePreviewViews.h"
#include "tests/fakes/FakeSettings.h"
#include "tests/fakes/FakeWindowSystem.h"

namespace korvane::fakes {

// Every platform service as a fake, and the Platform that hands them out.
struct FakePlatform {
    FakeWindowSystem windows;
    FakeBoxes boxes;
    FakeChoosers choosers;
    FakeShell shell;
    FakeSettings settings;
    FakeDialogFactory dialogs{windows};
    FakeEventLoop events;
    FakePreviewViews previews;
    FakeMediaBackend media{events};
    Platform platform{boxes, choosers, shell, settings, windows, dialogs, events, previews, media};
};

}  // namespace korvane::fakes
