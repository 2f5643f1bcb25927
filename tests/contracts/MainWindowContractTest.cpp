// The main window view's contract, run on the fake window and on the Qt window: fields, the
// up-downs' stepping from typed text, the split modes and the seek slider. User actions are
// played as the user makes them: the fake's helpers on one side, mouse and keys on the other.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtMainWindow.h"
#include "tests/fakes/FakeMainWindow.h"
#include "tests/platform_qt/QtTestSupport.h"
#include "tests/support/MainTemplate.h"

namespace korvane {
namespace {

using mainwindow::ControlOf;
using mainwindow::RadioOf;
using qt::testing::RecordingController;

class FakeWindow {
  public:
    explicit FakeWindow(MainWindowController& controller)
        : view_(factory_.CreateMainWindow(mainwindow::MainTemplate(), controller)),
          window_(static_cast<fakes::FakeMainWindow&>(*view_)) {}

    MainWindowView& View() { return *view_; }
    void Type(MainField field, std::string_view text) { window_.Type(ControlOf(field), text); }
    void PressArrow(MainUpDown upDown, int direction) {
        window_.StepUpDown(ControlOf(upDown), direction);
    }
    void ChooseMode(SplitMode mode) { window_.Click(RadioOf(mode)); }
    bool Shown(int id) const { return window_.IsItemVisible(id); }
    bool Checked(int id) const { return window_.GetCheck(id); }
    void DragSeekPastTheEnd() {
        const fakes::FakeMainWindow::Control& slider = window_.Item(mainwindow::kSeekSlider);
        window_.DragSeek(std::max(slider.minimum, slider.maximum) + 1000);
    }
    void PressEndOnTheSlider() {
        const fakes::FakeMainWindow::Control& slider = window_.Item(mainwindow::kSeekSlider);
        window_.StepSeek(std::max(slider.minimum, slider.maximum));
    }

  private:
    fakes::FakeWindowFactory factory_;
    std::unique_ptr<MainWindowView> view_;
    fakes::FakeMainWindow& window_;
};

class QtWindow {
  public:
    explicit QtWindow(MainWindowController& controller)
        : view_(mainwindow::MainTemplate(), controller) {
        view_.Widget()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.Widget()));
    }

    MainWindowView& View() { return view_; }
    void Type(MainField field, std::string_view text) {
        auto* edit = qobject_cast<QLineEdit*>(view_.Form().Control(ControlOf(field)));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    void PressArrow(MainUpDown upDown, int direction) {
        qt::UpDownControl* control = view_.Form().UpDown(ControlOf(upDown));
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(direction > 0 ? control->UpButton() : control->DownButton(),
                          Qt::LeftButton);
    }
    void ChooseMode(SplitMode mode) {
        QWidget* radio = view_.Form().Control(RadioOf(mode));
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
    }
    bool Shown(int id) const { return !view_.Form().Control(id)->isHidden(); }
    bool Checked(int id) const {
        const auto* button = qobject_cast<const QAbstractButton*>(view_.Form().Control(id));
        return button != nullptr && button->isChecked();
    }
    // Presses the left button on the thumb, drags it beyond the right end and lets go there.
    void DragSeekPastTheEnd() {
        QSlider* slider = view_.Form().Slider(mainwindow::kSeekSlider);
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                            QStyle::SC_SliderHandle, slider);
        const QPoint end(slider->width() + 50, thumb.center().y());
        QTest::mousePress(slider, Qt::LeftButton, {}, thumb.center());
        QTest::mouseMove(slider, end);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
    }
    void PressEndOnTheSlider() {
        QSlider* slider = view_.Form().Slider(mainwindow::kSeekSlider);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_End);
    }

  private:
    qt::QtMainWindowView view_;
};

template <typename Window>
class MainWindowContract : public ::testing::Test {
  protected:
    MainWindowContract() : window_(controller_) {}

    MainWindowView& View() { return window_.View(); }
    // The handler calls so far, repaints and edits of the split count left out (the edits are
    // one per keystroke on the screen, one per typed text on the fake).
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const std::string& call : controller_.Without("OnPaint")) {
            if (call != "OnSplitCountEdited") {
                calls.push_back(call);
            }
        }
        return calls;
    }

    RecordingController controller_;
    Window window_;
};

using Windows = ::testing::Types<FakeWindow, QtWindow>;
TYPED_TEST_SUITE(MainWindowContract, Windows);

TYPED_TEST(MainWindowContract, FieldsKeepTheTextsGivenAsTheyAre) {
    const std::vector<MainField> fields = {
        MainField::Title,     MainField::Position,   MainField::EachSize,   MainField::StartHour,
        MainField::EndSecond, MainField::OutputFile, MainField::SplitCount, MainField::SplitSeconds,
    };
    for (const std::string text : {"", "Song <b>&amp;</b> ä.wav  (00:01:02)", "  7 "}) {
        for (MainField field : fields) {
            this->View().SetText(field, text);
            EXPECT_EQ(this->View().Text(field), text) << static_cast<int>(field);
        }
    }
    this->window_.Type(MainField::OutputFolder, "/tmp/typed folder/");
    EXPECT_EQ(this->View().Text(MainField::OutputFolder), "/tmp/typed folder/");
    EXPECT_TRUE(this->controller_.Without("OnPaint").empty()) << "typing calls no handler";
}

// Typing into the split count reports each change, the last one with the whole text in the field;
// texts the window writes itself report nothing.
TYPED_TEST(MainWindowContract, TypingTheSplitCountReportsTheEdit) {
    std::vector<std::string> textsSeen;
    this->controller_.onSplitCountEdited = [&] {
        textsSeen.push_back(this->View().Text(MainField::SplitCount));
    };
    this->window_.Type(MainField::SplitCount, "17");
    ASSERT_FALSE(textsSeen.empty());
    EXPECT_EQ(textsSeen.back(), "17");
    EXPECT_EQ(this->controller_.Without("OnPaint"),
              std::vector<std::string>(textsSeen.size(), "OnSplitCountEdited"));

    this->controller_.calls.clear();
    this->View().SetText(MainField::SplitCount, "4");
    this->View().SetUpDownRange(MainUpDown::SplitCount, 1, 10000);
    this->window_.PressArrow(MainUpDown::SplitCount, +1);
    EXPECT_EQ(this->controller_.Without("OnPaint"),
              std::vector<std::string>{"OnDeltaposSplitCount 4 1"});
    this->controller_.onSplitCountEdited = nullptr;
}

// The split count's up-down (range 1..10,000, thousands separators) after the arrow brought it
// to 2: the typed text is read when it is a number within the range written as the control
// writes numbers; anything else steps from the position it had.
TYPED_TEST(MainWindowContract, UpArrowStepsFromTheTypedNumberOrElseFromWhereItWas) {
    struct Case {
        const char* typed;
        const char* shownAfterUp;
        int askedFrom;
    };
    const Case cases[] = {
        {"99999", "3", 2},   // above the range
        {"1 2", "3", 2},     // a blank inside
        {"12,345", "3", 2},  // separators, but above the range
        {"0", "3", 2},       // below the range
        {"abc", "3", 2},     //
        {"7x", "3", 2},      // something after the digits
        {"  7", "8", 7},     // blanks before are fine
        {"+7", "8", 7},      //
        {"7 ", "3", 2},      // but not after
        {"9,999", "10,000", 9999},
        {"999", "1,000", 999},
        {"10,000", "10,000", 10000},  // the end of the range: asked, but it stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        this->View().SetUpDownRange(MainUpDown::SplitCount, 1, 10000);
        this->window_.Type(MainField::SplitCount, "1");
        this->window_.PressArrow(MainUpDown::SplitCount, +1);
        ASSERT_EQ(this->View().Text(MainField::SplitCount), "2");
        this->controller_.calls.clear();

        this->window_.Type(MainField::SplitCount, c.typed);
        this->window_.PressArrow(MainUpDown::SplitCount, +1);
        EXPECT_EQ(this->View().Text(MainField::SplitCount), c.shownAfterUp);
        EXPECT_EQ(this->Calls(), std::vector<std::string>{"OnDeltaposSplitCount " +
                                                          std::to_string(c.askedFrom) + " 1"});
    }
}

TYPED_TEST(MainWindowContract, RefusedStepsStayAndTheSecondsUpDownAsksNobody) {
    this->View().SetUpDownRange(MainUpDown::SplitCount, 1, 10000);
    this->window_.Type(MainField::SplitCount, "5");
    this->controller_.allowStep = [](int, int) { return false; };
    this->window_.PressArrow(MainUpDown::SplitCount, -1);
    EXPECT_EQ(this->View().Text(MainField::SplitCount), "5");
    EXPECT_EQ(this->Calls(), std::vector<std::string>{"OnDeltaposSplitCount 5 -1"});

    this->controller_.calls.clear();
    this->View().SetUpDownRange(MainUpDown::SplitSeconds, 1, 10000);
    const std::pair<const char*, const char*> steps[] = {
        {"999", "1000"}, {"10000", "10000"}, {"1", "2"}, {"0", "3"}};
    for (const auto& [typed, shown] : steps) {
        this->window_.Type(MainField::SplitSeconds, typed);
        this->window_.PressArrow(MainUpDown::SplitSeconds, +1);
        EXPECT_EQ(this->View().Text(MainField::SplitSeconds), shown) << typed;
    }
    EXPECT_TRUE(this->Calls().empty());
}

TYPED_TEST(MainWindowContract, ModesShowTheirOwnControls) {
    const res::DialogTemplate& spec = *res::FindDialogTemplate(res::IDD_MAIN);
    const auto expectShown = [&](SplitMode mode) {
        for (SplitMode each : mainwindow::kSplitModes) {
            EXPECT_EQ(this->window_.Checked(RadioOf(each)), each == mode);
        }
        for (const res::ControlTemplate& control : spec.controls) {
            if (const std::optional<bool> shown = mainwindow::ShownInMode(control.id, mode)) {
                EXPECT_EQ(this->window_.Shown(control.id), *shown) << control.id;
            }
        }
    };
    // Chosen by the user: the handler runs, also for the radio already chosen.
    this->window_.ChooseMode(SplitMode::ByTime);
    this->window_.ChooseMode(SplitMode::ByTime);
    this->window_.ChooseMode(SplitMode::BySample);
    EXPECT_EQ(this->Calls(),
              (std::vector<std::string>{"OnModeByTime", "OnModeByTime", "OnModeBySample"}));
    // Shown by the program: no handler runs.
    this->controller_.calls.clear();
    for (SplitMode mode : {SplitMode::BySize, SplitMode::ByTime, SplitMode::BySample}) {
        SCOPED_TRACE(static_cast<int>(mode));
        this->View().ShowMode(mode);
        expectShown(mode);
    }
    EXPECT_TRUE(this->Calls().empty());
}

TYPED_TEST(MainWindowContract, SeekSliderKeepsItsPositionWithinItsRange) {
    this->View().SetSeekRange(0, 600);
    const std::pair<int, int> positions[] = {{0, 0}, {599, 599}, {900, 600}, {-5, 0}, {300, 300}};
    for (const auto& [asked, kept] : positions) {
        this->View().SetSeekPos(asked);
        EXPECT_EQ(this->View().SeekPos(), kept) << asked;
    }
    this->View().SetSeekRange(0, 100);  // a narrower range takes the position along
    EXPECT_EQ(this->View().SeekPos(), 100);

    this->View().SetSeekRange(0, 600);
    this->View().SetSeekPos(0);
    this->controller_.calls.clear();
    this->window_.DragSeekPastTheEnd();
    EXPECT_EQ(this->View().SeekPos(), 600);
    EXPECT_EQ(this->Calls(), (std::vector<std::string>{"OnSeekButtonDown", "OnSeekButtonUp",
                                                       "OnReleasedCaptureSeek"}));

    // A key step is one report, made once the thumb is there.
    this->View().SetSeekPos(0);
    this->controller_.calls.clear();
    int seenAt = -1;
    this->controller_.onSeekStepped = [&] { seenAt = this->View().SeekPos(); };
    this->window_.PressEndOnTheSlider();
    this->controller_.onSeekStepped = nullptr;
    EXPECT_EQ(this->Calls(), std::vector<std::string>{"OnSeekStepped"});
    EXPECT_EQ(seenAt, 600);
}

}  // namespace
}  // namespace korvane
