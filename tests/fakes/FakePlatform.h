#pragma once

#include "platform/Platform.h"
#include "tests/fakes/FakeBoxes.h"
#include "tests/fakes/FakeChoosers.h"
#include "tests/fakes/FakeDialogs.h"
#include "tests/fakes/FakeMediaGraph.h"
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
    FakeMediaGraphFactory media{windows};
    Platform platform{boxes, choosers, shell, settings, windows, dialogs, media};
};

}  // namespace korvane::fakes
