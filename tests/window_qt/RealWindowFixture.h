#pragma once

// The real main window on Qt and GStreamer (a fake audio sink, the real decoders), with a file
// chooser that picks the file the test names, in a scratch folder of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "WindowQtSupport.h"
#include "platform/Platform.h"
#include "platform/gst/GstAudioDecoder.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "tests/support/WavFixtures.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"

namespace korvane::windowtest {

// The file chooser as a user who picks one file: path.
class PickingChoosers final : public Choosers {
  public:
    std::string path;

    std::optional<ChosenFile> ChooseFileToOpen(const FileChooserRequest&) override;
    std::optional<ChosenFile> ChooseFileToSave(const FileChooserRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseFolder(const Window*, std::string_view,
                                            std::string_view) override {
        return std::nullopt;
    }
};

// The bytes of a WAV file's "data" chunk; empty when it has none.
test::Bytes SampleDataOf(const test::Bytes& wav);

class RealWindowTest : public ::testing::Test {
  protected:
    RealWindowTest();

    // Writes source as the file the chooser picks, name in the scratch folder, then creates and
    // shows the window.
    void ShowWindowFor(const test::Bytes& source, const std::string& name = "Song.wav");
    void TearDown() override { dlg_.DestroyWindow(); }

    // Clicks the button of a control id and lets the window answer.
    void Click(int id);
    // Puts text into the field of a control id, as typing it whole would.
    void SetField(int id, const std::string& text);
    // Presses the Start button of a control id and waits for the cut's one box, which must say
    // "Splitting is done!".
    void StartCut(int id);
    // The piece at path holds exactly the source's frames [first, end) as its samples. The
    // source is a canonical WAV (its fmt chunk first).
    void ExpectFrames(const std::filesystem::path& path, std::int64_t first,
                      std::int64_t end) const;

    test::Bytes source_;  // the file ShowWindowFor wrote
    test::TempFolder folder_;
    qt::QtEventLoop events_;
    GstMediaGraphFactory media_{events_, "fakesink sync=true"};
    GstAudioDecoders decoders_;
    qt::QtPlatform qtPlatform_;
    PickingChoosers choosers_;
    Platform platform_;
    CMainApp app_;
    CMainDlg dlg_;
    qt::QtMainWindowView* window_ = nullptr;
};

}  // namespace korvane::windowtest
