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
// About box and preview windows, with the event loop, the media backend and the decoders given by
// the caller. Without decoders, none is found for any file (compressed files show no waveform).
// Needs a QApplication that outlives it.
class QtPlatform {
  public:
    QtPlatform(EventLoop& events, MediaBackend& media, AudioDecoders& decoders);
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
    struct NoDecoders final : AudioDecoders {
        std::unique_ptr<AudioDecoding> Open(const DecodeRequest& /*request*/) override {
            return nullptr;
        }
    } noDecoders_;
    Platform platform_;
};

}  // namespace korvane::qt
