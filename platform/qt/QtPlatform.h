#pragma once

#include "platform/Platform.h"
#include "platform/qt/QtBoxes.h"
#include "platform/qt/QtChoosers.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPreviewView.h"
#include "platform/qt/QtSettings.h"
#include "platform/qt/QtSilenceDialogView.h"

namespace korvane::qt {

// The program's platform on Qt Widgets: boxes, choosers, shell, settings, the main window, the
// About box and preview windows, with the event loop and the media backend given by the caller.
// Needs a QApplication that outlives it.
class QtPlatform {
  public:
    QtPlatform(EventLoop& events, MediaBackend& media);
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    Platform& platform() { return platform_; }

  private:
    QtBoxes boxes_;
    QtChoosers choosers_;
    QtShell shell_;
    QtSettingsStore settings_;
    QtWindowFactory windows_;
    QtPreviewViews previews_;
    QtSilenceDialogViews silenceDialogs_;
    Platform platform_;
};

}  // namespace korvane::qt
