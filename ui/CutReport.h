#pragma once

// The window's words for what the engine returns: a failure to open a source, a plan that could
// not be built, and the result of a cut, each shown in the box the window has always used for it.

#include "engine/Executor.h"
#include "engine/Failure.h"
#include "engine/OpenWav.h"
#include "engine/PlanBuilders.h"
#include "engine/Reporter.h"

namespace korvane {

// A source that could not be opened: a dialog box captioned "Error", with the file and the
// system's reason on its second line.
void ShowOpenFailure(const Failure& failure, Reporter& reporter);

// A failure of a cut or of its plan: the window's own checks in dialog boxes, files that can not
// be read or written in application boxes. A No to the replace question shows nothing more.
void ShowCutFailure(const Failure& failure, Reporter& reporter);

// Writes built's plan from wav with the reporter's wait cursor, progress box, Cancel and replace
// question, then shows how it ended: "Splitting is done!", the stop, or the failure (also the
// plan's own failure, when there is no plan). True exactly when every piece was written.
bool RunWindowCut(OpenedWav& wav, const BuiltPlan& built, bool shareExtents, Reporter& reporter);

}  // namespace korvane
