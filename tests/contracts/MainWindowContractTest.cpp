// The main window view's contract, run on the fake window and on the Qt window: fields, the
// up-downs' stepping from typed text, the split modes, the seek slider, the menus and keys made
// from the command table, and the status bar. User actions are played as the user makes them:
// the fake's helpers on one side, mouse and keys on the other.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtMainWindow.h"
#include "res/Commands.h"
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

    // The menus.
    std::string MenuOf(WindowCommand command) const {
        return form::WithoutMnemonics(MenuTitle(*FindCommand(window_.commands, command)->menu));
    }
    std::string ItemName(WindowCommand command) const {
        return CommandName(*FindCommand(window_.commands, command));
    }
    std::string ItemKeys(WindowCommand command) const {
        return KeysOf(*FindCommand(window_.commands, command));
    }
    bool IsEnabled(WindowCommand command) const { return window_.IsItemEnabled(command); }
    bool IsChecked(WindowCommand command) const { return window_.IsChecked(command); }
    void Choose(WindowCommand command) { window_.ChooseMenuItem(command); }
    void ChooseRecent(std::size_t index) { window_.ChooseRecentFile(index); }
    // A key, with the focus on the window's background or in an edit.
    void Press(std::string_view key, bool inAnEdit = false) {
        window_.editingText = inAnEdit;
        window_.PressKey(key);
        window_.editingText = false;
    }
    void PressOnButton(int id, std::string_view key) {
        window_.focus = id;
        window_.PressKey(key);
    }
    void ClickButton(int id) { window_.Click(id); }
    bool ButtonEnabled(int id) const { return window_.Item(id).enabled; }
    bool StatusShown(StatusField field) const { return !View().Status(field).empty(); }
    const MainWindowView& View() const { return *view_; }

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
        view_.Widget()->activateWindow();  // the window's keys work in the active window
        EXPECT_TRUE(QTest::qWaitForWindowActive(view_.Widget()));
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

    // The menus, as the menu bar shows them and assistive technology names their items.
    std::string MenuOf(WindowCommand command) const {
        return MenuHolding(command)->title().remove(QLatin1Char('&')).toStdString();
    }
    std::string ItemName(WindowCommand command) const {
        QMenu* menu = MenuHolding(command);
        const auto index = menu->actions().indexOf(view_.Commands().Action(command));
        QAccessibleInterface* item =
            QAccessible::queryAccessibleInterface(menu)->child(static_cast<int>(index));
        return item != nullptr ? item->text(QAccessible::Name).toStdString() : std::string();
    }
    std::string ItemKeys(WindowCommand command) const {
        QStringList keys;
        for (const QKeySequence& key : view_.Commands().Action(command)->shortcuts()) {
            keys.push_back(key.toString(QKeySequence::PortableText));
        }
        return keys.join(QStringLiteral(", ")).toStdString();
    }
    // The menu is opened first, as the user opens it: it asks what can act now.
    bool IsEnabled(WindowCommand command) {
        QMenu* menu = Open(command);
        const bool enabled = view_.Commands().Action(command)->isEnabled();
        menu->hide();
        return enabled;
    }
    bool IsChecked(WindowCommand command) const {
        return view_.Commands().Action(command)->isChecked();
    }
    void Choose(WindowCommand command) { Click(Open(command), view_.Commands().Action(command)); }
    void ChooseRecent(std::size_t index) {
        QMenu* file = Open(WindowCommand::OpenRecent);
        QMenu* recent = view_.Commands().Action(WindowCommand::OpenRecent)->menu();
        recent->popup(file->pos());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(recent));
        Click(recent, recent->actions().at(static_cast<qsizetype>(index)));
        file->hide();
    }
    void Press(std::string_view key, bool inAnEdit = false) {
        QWidget* target = view_.Form().Control(ControlOf(MainField::OutputFile));
        if (inAnEdit) {
            target->setFocus();
        } else {
            view_.Widget()->setFocus();
            target = view_.Widget();
        }
        const QKeyCombination keys = QKeySequence::fromString(
            QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
            QKeySequence::PortableText)[0];
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
        QCoreApplication::processEvents();
    }
    void PressOnButton(int id, std::string_view key) {
        QWidget* button = view_.Form().Control(id);
        button->setFocus();
        QTest::keyClick(button, key == "Enter" ? Qt::Key_Enter : Qt::Key_Return,
                        key == "Enter" ? Qt::KeypadModifier : Qt::NoModifier);
    }
    void ClickButton(int id) { QTest::mouseClick(view_.Form().Control(id), Qt::LeftButton); }
    bool ButtonEnabled(int id) const { return view_.Form().Control(id)->isEnabled(); }
    bool StatusShown(StatusField field) const {
        return view_.StatusBar().Part(field)->isVisibleTo(view_.Widget());
    }

  private:
    QMenu* MenuHolding(WindowCommand command) const {
        return view_.Commands().Menu(*FindCommand(res::WindowCommands(), command)->menu);
    }
    QMenu* Open(WindowCommand command) {
        QMenu* menu = MenuHolding(command);
        menu->popup(view_.Widget()->mapToGlobal(QPoint(0, 0)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        return menu;
    }
    // A click on the item; a greyed one takes none. Its command runs once the menu has closed.
    static void Click(QMenu* menu, QAction* action) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        menu->hide();
        QCoreApplication::processEvents();
    }

    qt::QtMainWindowView view_;
};

template <typename Window>
class MainWindowContract : public ::testing::Test {
  protected:
    MainWindowContract() : window_(controller_) { View().SetCommands(res::WindowCommands()); }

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

// Every item of the menu bar: in its menu, named for assistive technology, showing its keys, and
// running its handler when chosen.
TYPED_TEST(MainWindowContract, EachMenuItemShowsItsNameAndKeysAndRunsItsHandler) {
    using W = WindowCommand;
    struct Case {
        WindowCommand command;
        const char* menu;
        const char* name;
        const char* keys;
        const char* call;
    };
    const Case cases[] = {
        {W::OpenWav, "File", "Open WAV...", "Ctrl+O", "OnOpenWav"},
        {W::CloseFile, "File", "Close", "", "OnCloseFile"},
        {W::ImportMarks, "File", "Import marks...", "", "OnImportMarks"},
        {W::ExportMarks, "File", "Export marks...", "", "OnExportMarks"},
        {W::SaveMarksIntoFile, "File", "Save marks into the file", "", "OnSaveMarksIntoFile"},
        {W::SaveMarksIntoCopy, "File", "Save marks into a copy...", "", "OnSaveMarksIntoCopy"},
        {W::Quit, "File", "Quit", "Ctrl+Q", "OnQuit"},
        {W::Undo, "Edit", "Undo", "Ctrl+Z", "OnUndoMarks"},
        {W::Redo, "Edit", "Redo", "Ctrl+Shift+Z, Ctrl+Y", "OnRedoMarks"},
        {W::AddMark, "Edit", "Add mark", "M", "OnAddMark"},
        {W::AddRegion, "Edit", "Add region", "R", "OnAddRegion"},
        {W::DeleteMarks, "Edit", "Delete", "Del", "OnDeleteMarks"},
        {W::SelectAllMarks, "Edit", "Select all marks", "", "OnSelectAllMarks"},
        {W::ClearMarks, "Edit", "Clear marks", "", "OnClearMarks"},
        {W::FindSilences, "Edit", "Find silences...", "", "OnFindSilences"},
        {W::SnapToZeroCrossing, "Edit", "Snap to zero crossing", "Z", "OnSnapToZeroCrossing"},
        {W::SnapNewMarks, "Edit", "Snap new marks to zero crossings", "", "OnSnapNewMarks on"},
        {W::ZoomIn, "View", "Zoom in", "Ctrl++, Ctrl+=", "OnZoomIn"},
        {W::ZoomOut, "View", "Zoom out", "Ctrl+-", "OnZoomOut"},
        {W::ZoomFit, "View", "Fit", "Ctrl+F", "OnZoomFit"},
        {W::ZoomToSelection, "View", "Zoom to selection", "Ctrl+E", "OnZoomToSelection"},
        {W::PlayPause, "Play", "Play/Pause", "Space", "OnPlayPause"},
        {W::Stop, "Play", "Stop", "", "OnStop"},
        {W::PlaySelection, "Play", "Play selection", "", "OnPlaySelection"},
        {W::LoopSelection, "Play", "Loop selection", "", "OnLoopSelection"},
        {W::PlayFromMark, "Play", "Play from mark", "", "OnPlayFromMark"},
        {W::PlayAroundMark, "Play", "Play around mark", "", "OnPlayAroundMark"},
        {W::StartCut, "Cut", "Start", "Ctrl+Return, Ctrl+Enter", "OnStartCut"},
        {W::ModeBySample, "Cut", "By sample", "", "OnModeBySample"},
        {W::ModeByMarks, "Cut", "By marks", "", "OnModeByMarks"},
        {W::KeyboardShortcuts, "Help", "Keyboard shortcuts", "", "OnKeyboardShortcuts"},
        {W::Help, "Help", "Help", "F1", "OnOpenHelp"},
        {W::Homepage, "Help", "Homepage", "", "OnHomepage"},
        {W::About, "Help", "About Korvane", "", "OnAbout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(this->window_.MenuOf(c.command), c.menu);
        EXPECT_EQ(this->window_.ItemName(c.command), c.name);
        EXPECT_EQ(this->window_.ItemKeys(c.command), c.keys);
        this->controller_.calls.clear();
        this->window_.Choose(c.command);
        EXPECT_EQ(this->Calls(), std::vector<std::string>{c.call});
    }
}

// An item that can not act now is greyed when its menu opens, and neither it nor its key runs.
TYPED_TEST(MainWindowContract, ItemsThatCanNotActAreGreyedAndTheirKeysDoNothing) {
    this->controller_.refused = {WindowCommand::AddMark, WindowCommand::PlayPause};
    EXPECT_FALSE(this->window_.IsEnabled(WindowCommand::AddMark));
    EXPECT_FALSE(this->window_.IsEnabled(WindowCommand::PlayPause));
    EXPECT_TRUE(this->window_.IsEnabled(WindowCommand::AddRegion));
    this->window_.Choose(WindowCommand::AddMark);
    this->window_.Press("M");
    this->window_.Press("Space");
    this->window_.Press("R");
    EXPECT_EQ(this->Calls(), std::vector<std::string>{"OnAddRegion"});

    this->controller_.refused.clear();
    EXPECT_TRUE(this->window_.IsEnabled(WindowCommand::AddMark));
}

// The window's keys work anywhere but in an edit, which keeps the letters, Space and its own
// undo; the keys with Ctrl that an edit has no use for work there too.
TYPED_TEST(MainWindowContract, KeysRunTheirCommandsButAnEditKeepsItsOwn) {
    for (const char* key : {"Ctrl+O", "Space", "M", "Z", "Ctrl+Z", "Ctrl+Y", "Ctrl+E", "F1"}) {
        this->window_.Press(key);
    }
    EXPECT_EQ(this->Calls(), (std::vector<std::string>{
                                 "OnOpenWav", "OnPlayPause", "OnAddMark", "OnSnapToZeroCrossing",
                                 "OnUndoMarks", "OnRedoMarks", "OnZoomToSelection", "OnOpenHelp"}));
    this->controller_.calls.clear();
    for (const char* key : {"Space", "M", "Ctrl+Z", "Ctrl+O"}) {
        this->window_.Press(key, true);
    }
    EXPECT_EQ(this->Calls(), std::vector<std::string>{"OnOpenWav"});
}

// Enter presses the focused button (Space plays); Escape reaches the window from a button too.
TYPED_TEST(MainWindowContract, EnterPressesTheFocusedButton) {
    this->window_.PressOnButton(res::IDC_STOP, "Return");
    this->window_.PressOnButton(res::IDC_PLAY, "Enter");
    this->window_.Press("Esc");
    EXPECT_EQ(this->Calls(), (std::vector<std::string>{"OnStop", "OnPlay", "OnCancel"}));
}

// The buttons and radios that can not act now are greyed once the window is told to ask again,
// and take no click.
TYPED_TEST(MainWindowContract, ButtonsThatCanNotActAreGreyed) {
    this->controller_.unpressable = {&MainWindowController::OnSplitBySample,
                                     &MainWindowController::OnModeBySize};
    this->View().RefreshCommands();
    EXPECT_FALSE(this->window_.ButtonEnabled(res::IDC_START_BY_SAMPLE));
    EXPECT_FALSE(this->window_.ButtonEnabled(res::IDC_MODE_BY_SIZE));
    EXPECT_TRUE(this->window_.ButtonEnabled(res::IDC_PLAY));
    this->window_.ClickButton(res::IDC_START_BY_SAMPLE);
    this->window_.ClickButton(res::IDC_PLAY);
    EXPECT_EQ(this->Calls(), std::vector<std::string>{"OnPlay"});

    this->controller_.unpressable.clear();
    this->View().RefreshCommands();
    EXPECT_TRUE(this->window_.ButtonEnabled(res::IDC_START_BY_SAMPLE));
}

// Open Recent lists the files given, latest first; the option and the mode items show their
// state, the option turned by the user, the modes by the program.
TYPED_TEST(MainWindowContract, RecentFilesTheOptionAndTheModesInTheMenus) {
    this->View().SetRecentFiles({"/music/a.wav", "/music/b&c.wav"});
    this->window_.ChooseRecent(1);
    EXPECT_EQ(this->Calls(), std::vector<std::string>{"OnOpenRecent /music/b&c.wav"});

    this->controller_.calls.clear();
    this->View().SetChecked(WindowCommand::SnapNewMarks, true);
    EXPECT_TRUE(this->window_.IsChecked(WindowCommand::SnapNewMarks));
    this->window_.Choose(WindowCommand::SnapNewMarks);
    EXPECT_FALSE(this->window_.IsChecked(WindowCommand::SnapNewMarks));
    EXPECT_EQ(this->Calls(), std::vector<std::string>{"OnSnapNewMarks off"});

    this->View().ShowMode(SplitMode::ByTime);
    EXPECT_TRUE(this->window_.IsChecked(WindowCommand::ModeByTime));
    EXPECT_FALSE(this->window_.IsChecked(WindowCommand::ModeBySample));
}

// The status bar's parts keep their texts; a part without text takes no room.
TYPED_TEST(MainWindowContract, StatusPartsKeepTheirTexts) {
    const std::pair<StatusField, const char*> parts[] = {
        {StatusField::Position, "0:01:02.345"},
        {StatusField::Format, "44100 Hz, 16-bit, 2 channels, 0:03:25.000"},
        {StatusField::Scan, ""},
        {StatusField::Outcome, "12 pieces written to /music/out"},
    };
    for (const auto& [field, text] : parts) {
        this->View().SetStatus(field, text);
    }
    for (const auto& [field, text] : parts) {
        EXPECT_EQ(this->View().Status(field), text);
        EXPECT_EQ(this->window_.StatusShown(field), *text != '\0');
    }
}

}  // namespace
}  // namespace korvane
