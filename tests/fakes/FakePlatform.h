/*
 * Builds a complete set of fake services as one object and wires a Platform to them, relying on
 * members being constructed in declaration order.
 */
#pragma once

#include "platform/Platform.h"
#include "tests/fakes/FakeAudioDecoders.h"
#include "tests/fakes/FakeBoxes.h"
#include "tests/fakes/FakeChoosers.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeMainWindow.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/fakes/FakePreviewViews.h"
#include "tests/fakes/FakeSettings.h"
#include "tests/fakes/FakeSilenceDialog.h"

namespace korvane::fakes {

// Every platform service as a fake, and the Platform that hands them out.
struct FakePlatform {
    FakeBoxes boxes;
    FakeChoosers choosers;
    FakeShell shell;
    FakeSettings settings;
    FakeWindowFactory windows;
    FakeEventLoop events;
    FakePreviewViews previews;
    // Takes events, so it must stay declared after it.
    FakeMediaBackend media{events};
    FakeSilenceDialogViews silenceDialogs;
    FakeAudioDecoders decoders;
    // Stays last so that the fakes passed in are already constructed.
    Platform platform{boxes,  choosers, shell, settings,       windows,
                      events, previews, media, silenceDialogs, decoders};
};

}  // namespace korvane::fakes
