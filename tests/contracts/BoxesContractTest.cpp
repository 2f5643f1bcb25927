// The boxes' contract, run on the fake boxes and on Qt's message and progress dialogs: what a box
// shows, what the user's answer gives back, whom it blocks, and the counted wait cursor. On the Qt
// side the user is played from a timer while the box runs its own event loop.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtBoxes.h"
#include "platform/qt/QtMainWindow.h"
#include "res/Resources.h"
#include "tests/contracts/ContractSupport.h"
#include "tests/fakes/FakeBoxes.h"
#include "tests/platform_qt/QtTestSupport.h"

namespace korvane {
namespace {

// What the user does to a message box.
enum class Answer { Ok, Yes, No, Escape, CloseBox };

// A message box as the user saw it.
struct SeenBox {
    std::string text;  // as shown, with "(rich)" in front when markup would be read
    std::string caption;
    std::vector<std::string> buttons;
    bool warningIcon = false;
    bool ownerBlocked = false;  // the owner window took no input while the box was up
    // Seen on the screen only: the window's title, the heading above the text, and how far the
    // box's centre lies from its window's.
    std::string title;
    std::string heading;
    int offCentre = 0;
};

// The notice on the screen now, as the user sees it.
struct SeenNotice {
    bool open = false;
    std::string text;
    std::string caption;
    std::string checkBox;  // the text of its check box
    bool warningIcon = false;
    bool ownerBlocked = false;
};

// A progress box as the user sees it now.
struct SeenProgress {
    bool open = false;
    std::string caption;
    std::string text;
    // On the Qt side this is the dialog's plain value(), which is a percentage as long as its
    // range is 0 to 100.
    int percent = 0;
    bool ownerBlocked = false;
};

class FakeDriver {
  public:
    Boxes& boxes() { return boxes_; }
    const Window* Owner() const { return &owner_; }

    void WillAnswer(Answer answer) {
        if (answer == Answer::Ok || answer == Answer::Yes || answer == Answer::No) {
            boxes_.QueueAnswer(answer == Answer::Ok    ? BoxResult::Ok
                               : answer == Answer::Yes ? BoxResult::Yes
                                                       : BoxResult::No);
        }
        // Escape and the close box: the answer given to a box closed without a button.
    }
    SeenBox LastBox() const {
        const fakes::FakeBoxes::Box& box = boxes_.Last();
        SeenBox seen;
        seen.text = box.text;
        seen.caption = box.caption;
        seen.warningIcon = box.icon != BoxIcon::None;
        seen.ownerBlocked = box.owner == &owner_;
        seen.buttons = box.buttons == BoxButtons::YesNo ? std::vector<std::string>{"Yes", "No"}
                                                        : std::vector<std::string>{"OK"};
        return seen;
    }
    bool WaitCursorShown() const { return boxes_.WaitCursorDepth() > 0; }

    SeenNotice Notice() const {
        // With a notice open the last recorded box is read, so a message box shown after it would
        // be read instead and come back with open false.
        if (boxes_.OpenNotices() == 0) {
            return {};
        }
        const fakes::FakeBoxes::Box& box = boxes_.Last();
        // The fake's notices hold the one check box there is and block nothing by definition.
        return SeenNotice{
            box.notice, box.text, box.caption, "Do not show this again", box.icon != BoxIcon::None,
            false};
    }
    void CloseNotice(bool doNotShowAgain) { boxes_.CloseNotice(doNotShowAgain); }

    SeenProgress Progress() const {
        // Just the newest progress box is looked at; an older one that is still open under a
        // closed newer one reads as not open.
        if (boxes_.ProgressBoxes().empty() || !boxes_.ProgressBoxes().back().open) {
            return {};
        }
        const fakes::FakeBoxes::ProgressState& box = boxes_.ProgressBoxes().back();
        return SeenProgress{true, box.caption, box.text, box.percent, box.owner == &owner_};
    }
    void PressCancel() { boxes_.PressCancel(); }

  private:
    // An empty window is enough here, since the driver uses nothing of it but its address.
    struct PlainWindow : Window {};
    PlainWindow owner_;
    fakes::FakeBoxes boxes_;
};

class QtDriver {
  public:
    QtDriver() : owner_(*res::FindDialogTemplate(res::IDD_MAIN), controller_) {
        owner_.Widget()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(owner_.Widget()));
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { AnswerBoxInFront(); });
        poll_.start();
    }
    ~QtDriver() { QApplication::restoreOverrideCursor(); }
    QtDriver(const QtDriver&) = delete;
    QtDriver& operator=(const QtDriver&) = delete;

    Boxes& boxes() { return boxes_; }
    const Window* Owner() const { return &owner_; }
    QWidget* OwnerWidget() { return owner_.Widget(); }

    // Answers are taken first in, first out, one for each modal box, and have to be queued before
    // ShowBox is called.
    void WillAnswer(Answer answer) { answers_.push_back(answer); }
    SeenBox LastBox() const { return seen_.empty() ? SeenBox{} : seen_.back(); }
    bool WaitCursorShown() const {
        // Qt gives back the top of its cursor stack, or null when no override is set.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    }

    SeenNotice Notice() {
        QMessageBox* box = VisibleNotice();
        if (box == nullptr) {
            return {};
        }
        return SeenNotice{true,
                          box->text().toStdString(),
                          box->accessibleDescription().toStdString(),
                          box->checkBox() != nullptr ? box->checkBox()->text().toStdString() : "",
                          box->icon() == QMessageBox::Warning,
                          OwnerTakesNoClick()};
    }
    void CloseNotice(bool doNotShowAgain) {
        QMessageBox* box = VisibleNotice();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->checkBox(), nullptr);
        if (doNotShowAgain) {
            QTest::mouseClick(box->checkBox(), Qt::LeftButton);
        }
        ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        // Deleted once closed.
        const QPointer<QMessageBox> gone(box);
        EXPECT_TRUE(contract::RunQtUntil([&] { return gone.isNull(); }, 5000));
    }

    SeenProgress Progress() {
        QProgressDialog* dialog = VisibleProgressDialog();
        if (dialog == nullptr) {
            return {};
        }
        return SeenProgress{true, dialog->accessibleDescription().toStdString(),
                            dialog->labelText().toStdString(), dialog->value(),
                            OwnerTakesNoClick()};
    }
    void PressCancel() {
        QProgressDialog* dialog = VisibleProgressDialog();
        ASSERT_NE(dialog, nullptr);
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }

  private:
    // A message box on the screen that is not modal.
    static QMessageBox* VisibleNotice() {
        // The first match is taken and Qt promises no order here, so a test should keep one notice
        // open at a time.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible() && !box->isModal() &&
                box->windowModality() == Qt::NonModal) {
                return box;
            }
        }
        return nullptr;
    }

    static QProgressDialog* VisibleProgressDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (dialog != nullptr && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Clicks the owner's Open WAV button through the window system, as the mouse does: a window
    // blocked by a modal box drops the click.
    bool OwnerTakesNoClick() {
        QWidget* button = owner_.Form().Control(res::IDC_OPEN_WAV);
        QWidget* window = owner_.Widget();
        const QPoint at = button->mapTo(window, button->rect().center());
        // What the event loop does next anyway: the box just shown takes its place first.
        QCoreApplication::processEvents();
        controller_.calls.clear();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        const bool blocked = controller_.calls.empty();
        controller_.calls.clear();
        return blocked;
    }

    void AnswerBoxInFront() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) {
            return;
        }
        box->setProperty("answered", true);
        SeenBox seen;
        seen.text =
            (box->textFormat() == Qt::PlainText ? "" : "(rich)") + box->text().toStdString();
        seen.caption = box->accessibleDescription().toStdString();
        seen.title = box->windowTitle().toStdString();
        const auto* heading = box->findChild<QLabel*>(QStringLiteral("korvane_box_heading"));
        seen.heading =
            heading != nullptr && heading->isVisible() ? heading->text().toStdString() : "";
        seen.offCentre = (box->frameGeometry().center() - owner_.Widget()->frameGeometry().center())
                             .manhattanLength();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons.push_back(button->text().remove(QLatin1Char('&')).toStdString());
        }
        seen.warningIcon = box->icon() == QMessageBox::Warning;
        seen.ownerBlocked = OwnerTakesNoClick();
        seen_.push_back(seen);

        const Answer answer = answers_.empty() ? Answer::Escape : answers_.front();
        if (!answers_.empty()) {
            answers_.pop_front();
        }
        switch (answer) {
            case Answer::Ok:
            case Answer::Yes:
            case Answer::No: {
                const QMessageBox::StandardButton wanted = answer == Answer::Ok ? QMessageBox::Ok
                                                           : answer == Answer::Yes
                                                               ? QMessageBox::Yes
                                                               : QMessageBox::No;
                QAbstractButton* button = box->button(wanted);
                if (button != nullptr) {
                    QTest::mouseClick(button, Qt::LeftButton);
                } else {
                    ADD_FAILURE() << "the box has no such button";
                    box->reject();
                }
                break;
            }
            case Answer::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Answer::CloseBox:
                box->close();
                break;
        }
    }

    // Declared before owner_, which is built with a reference to it; members are destroyed in
    // reverse, so the controller also outlives the window.
    qt::testing::RecordingController controller_;
    qt::QtMainWindowView owner_;
    qt::QtBoxes boxes_;
    QTimer poll_;
    std::deque<Answer> answers_;
    std::vector<SeenBox> seen_;
};

template <typename Driver>
class BoxesContract : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so queued answers and seen boxes do not carry
    // over. The tests write this->driver_ because the base class depends on the template
    // parameter.
    Driver driver_;
};

using Drivers = ::testing::Types<FakeDriver, QtDriver>;
TYPED_TEST_SUITE(BoxesContract, Drivers);

TYPED_TEST(BoxesContract, TheUsersAnswerComesBackAndClosingAQuestionAnswersNo) {
    struct Case {
        BoxButtons buttons;
        BoxIcon icon;
        bool owned;
        Answer answer;
        BoxResult result;
    };
    // Each kind of box is also closed without a button. For the question escaped without an owner,
    // the fake queues nothing and the Qt driver presses Escape; both must give No, the buttons Yes
    // and No, no warning icon and an owner that still takes clicks.
    const Case cases[] = {
        {BoxButtons::Ok, BoxIcon::None, true, Answer::Ok, BoxResult::Ok},
        {BoxButtons::Ok, BoxIcon::Exclamation, false, Answer::Escape, BoxResult::Ok},
        {BoxButtons::Ok, BoxIcon::Warning, true, Answer::CloseBox, BoxResult::Ok},
        {BoxButtons::YesNo, BoxIcon::Warning, false, Answer::Yes, BoxResult::Yes},
        {BoxButtons::YesNo, BoxIcon::Warning, true, Answer::No, BoxResult::No},
        {BoxButtons::YesNo, BoxIcon::None, false, Answer::Escape, BoxResult::No},
        {BoxButtons::YesNo, BoxIcon::Warning, true, Answer::CloseBox, BoxResult::No},
    };
    // Shown as given: markup, ampersands, quotes, line breaks and letters beyond ASCII.
    const std::string text = "<b>Song</b> & \"ä b\".wav\nalready exists. Replace it?";
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        // Queued first, because ShowBox comes back only after the user has answered.
        this->driver_.WillAnswer(c.answer);
        const Window* owner = c.owned ? this->driver_.Owner() : nullptr;
        EXPECT_EQ(this->driver_.boxes().ShowBox(owner, text, "Confirm", c.buttons, c.icon),
                  c.result);
        const SeenBox seen = this->driver_.LastBox();
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.caption, "Confirm");
        EXPECT_EQ(seen.buttons, c.buttons == BoxButtons::YesNo
                                    ? (std::vector<std::string>{"Yes", "No"})
                                    : (std::vector<std::string>{"OK"}));
        EXPECT_EQ(seen.warningIcon, c.icon != BoxIcon::None);
        EXPECT_EQ(seen.ownerBlocked, c.owned) << "a box blocks its owner and nothing else";
    }
}

// A notice is shown and returned from at once, leaves its owner usable, and tells on closing
// whether "Do not show this again" was ticked.
TYPED_TEST(BoxesContract, ANoticeBlocksNothingAndTellsWhetherToShowItAgain) {
    const std::string text = "No <b>sound</b> & \"output\".\nPlayback is silent.";
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        // A list and not a single flag, so that a callback run twice or not at all is caught:
        // ticking must give exactly {true}.
        std::vector<bool> answers;
        // The callback refers to this round's local list, so it has to run before the round ends;
        // CloseNotice below sees to that.
        this->driver_.boxes().ShowNotice(
            this->driver_.Owner(), text, "korvane", BoxIcon::Exclamation,
            [&answers](bool doNotShowAgain) { answers.push_back(doNotShowAgain); });
        const SeenNotice seen = this->driver_.Notice();
        ASSERT_TRUE(seen.open);
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.caption, "korvane");
        EXPECT_EQ(seen.checkBox, "Do not show this again");
        EXPECT_TRUE(seen.warningIcon);
        EXPECT_FALSE(seen.ownerBlocked);
        EXPECT_TRUE(answers.empty()) << "nothing is answered before the user closes it";

        this->driver_.CloseNotice(tick);
        EXPECT_EQ(answers, std::vector<bool>{tick});
        EXPECT_FALSE(this->driver_.Notice().open);
    }
}

// The count runs 1, 2, 1, 0, 0, 1, 0. Were the fifth step to take it to -1, the sixth would only
// bring it back to 0 and show no cursor.
TYPED_TEST(BoxesContract, TheWaitCursorShowsWhileBeginsOutnumberEnds) {
    // Each step: 'b' begins, 'e' ends; then whether the wait cursor shows.
    const std::pair<char, bool> steps[] = {
        {'b', true},  {'b', true},  {'e', true},
        {'e', false}, {'e', false},  // an end too many is ignored ...
        {'b', true},                 // ... so the next begin shows the cursor again
        {'e', false},
    };
    Boxes& boxes = this->driver_.boxes();
    int index = 0;
    for (const auto& [step, shown] : steps) {
        SCOPED_TRACE(index++);
        step == 'b' ? boxes.BeginWaitCursor() : boxes.EndWaitCursor();
        EXPECT_EQ(this->driver_.WaitCursorShown(), shown);
    }
}

TYPED_TEST(BoxesContract, AProgressBoxShowsHowFarAndTellsOfCancel) {
    Boxes& boxes = this->driver_.boxes();
    {
        // Held in a scope of its own, because destroying the object is what must close the box.
        std::unique_ptr<ProgressBox> progress =
            boxes.OpenProgressBox(this->driver_.Owner(), "korvane");
        SeenProgress seen = this->driver_.Progress();
        EXPECT_TRUE(seen.open);
        EXPECT_EQ(seen.caption, "korvane");
        EXPECT_EQ(seen.percent, 0);
        // The owner is blocked although the call has already returned: the box is modal without
        // running a loop of its own.
        EXPECT_TRUE(seen.ownerBlocked);
        EXPECT_FALSE(progress->CancelPressed());

        const std::pair<const char*, int> updates[] = {
            {"Writing piece 1 of 3: ä b.wav", 0},
            {"Writing piece 2 of 3: <b>c</b>.wav", 40},
            {"Writing piece 3 of 3: d.wav", 100},
        };
        // The step to 100 matters: by default a QProgressDialog resets and hides itself at its
        // maximum, and Progress() would then find no visible dialog and give an empty text and 0.
        for (const auto& [text, percent] : updates) {
            progress->Update(text, percent);
            seen = this->driver_.Progress();
            EXPECT_EQ(seen.text, text);
            EXPECT_EQ(seen.percent, percent);
            EXPECT_FALSE(progress->CancelPressed());
        }

        this->driver_.PressCancel();
        EXPECT_TRUE(progress->CancelPressed());
        EXPECT_TRUE(progress->CancelPressed()) << "a press stays pressed";
    }
    EXPECT_FALSE(this->driver_.Progress().open) << "closed when destroyed";

    // A second box starts afresh.
    std::unique_ptr<ProgressBox> again = boxes.OpenProgressBox(nullptr, "korvane");
    // Opened without an owner this time, so the owner must take clicks while the box is up.
    EXPECT_TRUE(this->driver_.Progress().open);
    EXPECT_FALSE(this->driver_.Progress().ownerBlocked);
    // The first box was cancelled, so a cancel state shared between boxes would show here.
    EXPECT_FALSE(again->CancelPressed());
}

TYPED_TEST(BoxesContract, TheApplicationNameIsAFileNameWithoutExtension) {
    const std::string name = this->driver_.boxes().ApplicationName();
    EXPECT_FALSE(name.empty());
    // Looks for either character: "korvane" passes, while "bin/korvane" and "korvane.exe" fail, as
    // would a name with a dot of its own.
    EXPECT_EQ(name.find_first_of("/."), std::string::npos) << name;
}

// Whatever the caption, a box is titled with the program's name and keeps its caption as the
// heading above the text (an application box's caption, the program's name, needs none); boxes
// with or without an owner sit centred on the window. (Whom each blocks is the contract's.)
TEST(QtBoxesOnScreen, TitledKorvaneWithTheCaptionAsHeadingCentredOnTheWindow) {
    QtDriver driver;
    QWidget* window = driver.OwnerWidget();
    window->move(40, 30);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    struct Case {
        std::string caption;
        bool owned;
        std::string heading;
    };
    const std::string application = driver.boxes().ApplicationName();
    const Case cases[] = {
        {"Error", true, "Error"},      {"Message", true, "Message"},
        {"Warning", false, "Warning"},  // the replace question has no owner
        {"error", false, "error"},     {application, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        driver.WillAnswer(Answer::Ok);
        driver.boxes().ShowBox(c.owned ? driver.Owner() : nullptr, "Splitting is done!", c.caption,
                               BoxButtons::Ok, BoxIcon::None);
        const SeenBox seen = driver.LastBox();
        EXPECT_EQ(seen.title, "Korvane");
        EXPECT_EQ(seen.heading, c.heading);
        EXPECT_EQ(seen.caption, c.caption) << "the accessible description";
        EXPECT_EQ(seen.text, "Splitting is done!");
        EXPECT_LE(seen.offCentre, 2);
    }
}

}  // namespace
}  // namespace korvane
