// The main window's "Find silences..." button on the headless platform, over a WAV of tones and
// gaps made here: the dialog's gaps shaded on the waveform while it is open, its cuts added as
// marks in one undo step, its settings kept for the next time, and the dialog closed before the
// file it reads goes.

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

#include "engine/Messages.h"
#include "tests/engine/SampleFixtures.h"
#include "tests/support/MainTemplate.h"
#include "tests/ui/UiFixture.h"
#include "ui/WindowTexts.h"

namespace korvane::test {
namespace {

constexpr std::uint32_t kRate = 8000;

// Tones of 1 s at -6 dBFS with gaps of 1.5 s, 3 s and 0.6 s: with the shortest silence at 1 s,
// the first two are gaps, the last is not.
struct ToneFile {
    Bytes wav;
    std::vector<FrameSpan> gaps;  // the two long ones
};

ToneFile MakeToneFile() {
    ToneFile file;
    Channels values(2);
    auto add = [&](double seconds, bool tone) {
        const auto frames = static_cast<std::int64_t>(seconds * kRate);
        const auto first = static_cast<std::int64_t>(values[0].size());
        for (std::int64_t f = 0; f < frames; ++f) {
            const double v =
                tone ? 0.5 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(f) / kRate)
                     : 0.0;
            values[0].push_back(v);
            values[1].push_back(v);
        }
        if (!tone && seconds >= 1.0) {
            file.gaps.push_back({first, first + frames});
        }
    };
    for (const double gap : {1.5, 3.0, 0.6}) {
        add(1.0, true);
        add(gap, false);
    }
    add(1.0, true);
    file.wav = MakeSampleWav(PcmFormat{2, kRate, 16, 1}, values);
    return file;
}

class MainDlgSilencesTest : public UiFixture {
  protected:
    void SetUp() override {
        OpenWindow();
        Load("Tones.wav");
    }

    void Load(const std::string& name) {
        const std::filesystem::path path = temp / name;
        WriteFile(path, tones.wav);
        media.AddFile(path.string(), fakes::FakeMediaFile{static_cast<std::int64_t>(
                                         9.1 * static_cast<double>(kUnitsPerSecond))});
        dlg->OpenSourceFile(path.string());
        ASSERT_EQ(dlg->Source().Path(), path.string());
    }

    fakes::FakeSilenceDialog* Dialog() { return silenceDialogs.last; }

    // Runs posted calls until done() holds: the dialog counts and searches on worker threads.
    bool RunUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            events.DeliverPosted();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Runs what is posted for a while: what a finder that is gone had left running.
    void Settle() {
        for (int i = 0; i < 100; ++i) {
            events.DeliverPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Opens the dialog and waits for its first count.
    void OpenDialog() {
        Click(res::IDC_FIND_SILENCES);
        ASSERT_NE(Dialog(), nullptr);
        ASSERT_TRUE(RunUntil([this] { return Dialog()->status == "2 gaps found"; }))
            << Dialog()->status;
    }

    ToneFile tones = MakeToneFile();
};

TEST_F(MainDlgSilencesTest, OkAddsTheCutsAsMarksInOneUndoStepAndTheGapsShowWhileOpen) {
    // A mark of the user's own, before the search: the undo of the cuts leaves it.
    Click(res::IDC_ADD_MARK);
    ASSERT_EQ(dlg->MarksOfFile().Count(), 1U);

    OpenDialog();
    EXPECT_EQ(Dialog()->owner, dlg->OwnerWindow());
    EXPECT_EQ(window->waveform.gaps.size(), 2U);
    Click(res::IDC_FIND_SILENCES);  // open already: no second dialog
    EXPECT_EQ(silenceDialogs.created, 1);

    // The window asks whether to add the cuts to the mark there or replace it: Yes adds.
    boxes.QueueAnswer(BoxResult::Yes);
    Dialog()->PressOk();
    ASSERT_TRUE(RunUntil([this] { return dlg->SilenceFinder() == nullptr; }));
    EXPECT_TRUE(window->waveform.gaps.empty());
    EXPECT_EQ(boxes.Texts().size(), 1U);
    const std::vector<Mark>& marks = dlg->MarksOfFile().List();
    ASSERT_EQ(marks.size(), 3U);
    EXPECT_EQ(marks[0].frame, 0);
    for (std::size_t i = 0; i < tones.gaps.size(); ++i) {
        const Mark& cut = marks[i + 1];
        EXPECT_EQ(cut.label, std::to_string(i + 1));
        EXPECT_GT(cut.frame, tones.gaps[i].firstFrame) << i;
        EXPECT_LT(cut.frame, tones.gaps[i].endFrame) << i;
    }
    EXPECT_EQ(window->marksTable.rows.size(), 3U);

    // Ctrl+Z takes every cut back at once, and redo brings them all.
    dlg->OnUndoMarks();
    EXPECT_EQ(dlg->MarksOfFile().Count(), 1U);
    dlg->OnRedoMarks();
    EXPECT_EQ(dlg->MarksOfFile().Count(), 3U);
}

TEST_F(MainDlgSilencesTest, CancelAddsNothingAndTheNextDialogStartsWithTheSettingsLeft) {
    OpenDialog();
    Dialog()->TypeMinimum(2.0);  // only the 3 s gap is left
    ASSERT_TRUE(RunUntil([this] { return Dialog()->status == "1 gap found"; }));
    EXPECT_EQ(window->waveform.gaps.size(), 1U);
    Dialog()->PressCancel();
    ASSERT_TRUE(RunUntil([this] { return dlg->SilenceFinder() == nullptr; }));
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    EXPECT_FALSE(dlg->MarksOfFile().CanUndo());
    EXPECT_TRUE(window->waveform.gaps.empty());

    Click(res::IDC_FIND_SILENCES);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->values.minSilenceSeconds, 2.0);
    EXPECT_TRUE(RunUntil([this] { return Dialog()->status == "1 gap found"; }));
}

TEST_F(MainDlgSilencesTest, ClosingOrOpeningAFileWhileOpenClosesTheDialogFirst) {
    // Opened and changed at once: a count may still be running when the file goes.
    const auto openAndChange = [this] {
        Click(res::IDC_FIND_SILENCES);
        ASSERT_NE(Dialog(), nullptr);
        Dialog()->TypeThreshold(-30.0);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"close", [this] { Click(res::IDC_CLOSE_FILE); }},
        {"open another", [this] { Load("Other.wav"); }},
    };
    for (const auto& [what, act] : cases) {
        SCOPED_TRACE(what);
        if (dlg->Source().Path().empty()) {
            Load("Tones.wav");
        }
        openAndChange();
        act();
        EXPECT_EQ(dlg->SilenceFinder(), nullptr);
        EXPECT_EQ(Dialog(), nullptr);  // the dialog is gone
        EXPECT_TRUE(window->waveform.gaps.empty());
        Settle();
        EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    }
    // The window itself goes with the dialog open.
    openAndChange();
    dlg->DestroyWindow();
    EXPECT_EQ(dlg->SilenceFinder(), nullptr);
    EXPECT_EQ(Dialog(), nullptr);
    Settle();
}

TEST_F(MainDlgSilencesTest, WithoutAFileItAsksForOne) {
    Click(res::IDC_CLOSE_FILE);
    Click(res::IDC_FIND_SILENCES);
    EXPECT_EQ(silenceDialogs.created, 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{msg::kOpenWavFirst});
}

}  // namespace
}  // namespace korvane::test
