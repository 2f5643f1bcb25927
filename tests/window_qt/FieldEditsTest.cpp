// The real window's fields react to a changed text however it was changed: typed, or set through
// the accessibility interface as a screen reader or an automation tool sets a field (which types
// nothing). The split count is the field with a readout: "each size" follows it.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "RealWindowFixture.h"
#include "res/Resources.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

enum class Way { Typed, AccessibleValue, AccessibleReplace, AccessibleDeleteAndInsert };

struct WayCase {
    const char* name;
    Way way;
    int count;
};

class FieldEditsTest : public windowtest::RealWindowTest {
  protected:
    QLineEdit* SplitCount() const {
        return qobject_cast<QLineEdit*>(window_->Form().Control(res::IDC_SPLIT_COUNT));
    }
    std::string EachSize() const {
        return qobject_cast<QLabel*>(window_->Form().Control(res::IDC_EACH_SIZE))
            ->text()
            .toStdString();
    }

    // Puts text into the split count the way given.
    static void Change(QLineEdit& edit, Way way, const QString& text) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&edit);
        ASSERT_NE(accessible, nullptr);
        QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
        ASSERT_NE(editable, nullptr);
        const auto length = static_cast<int>(edit.text().size());
        switch (way) {
            case Way::Typed:
                edit.setFocus();
                edit.selectAll();
                QTest::keyClicks(&edit, text);
                break;
            case Way::AccessibleValue:
                accessible->setText(QAccessible::Value, text);
                break;
            case Way::AccessibleReplace:
                editable->replaceText(0, length, text);
                break;
            case Way::AccessibleDeleteAndInsert:
                editable->deleteText(0, length);
                editable->insertText(0, text);
                break;
        }
        QCoreApplication::processEvents();
    }
};

TEST_F(FieldEditsTest, EachSizeFollowsTheSplitCountHoweverItIsSet) {
    const test::Bytes song = test::MakeTenSecondWav();
    ShowWindowFor(song);
    Click(res::IDC_OPEN_WAV);
    ASSERT_EQ(window_->Text(MainField::Title), "Song.wav  (00:00:10)");
    Click(res::IDC_MODE_BY_SIZE);
    const WayCase cases[] = {
        {"typed", Way::Typed, 3},
        {"accessible value", Way::AccessibleValue, 4},
        {"accessible text replaced", Way::AccessibleReplace, 5},
        {"accessible text deleted and inserted", Way::AccessibleDeleteAndInsert, 7},
        {"typed again", Way::Typed, 2},
    };
    for (const WayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Change(*SplitCount(), c.way, QString::number(c.count));
        ASSERT_EQ(SplitCount()->text().toStdString(), std::to_string(c.count));
        EXPECT_EQ(EachSize(),
                  std::to_string(song.size() / static_cast<std::size_t>(c.count) / 1024) + "KB");
    }
    // A text that is no count clears the readout, through assistive technology too.
    Change(*SplitCount(), Way::AccessibleValue, QStringLiteral("none"));
    EXPECT_EQ(EachSize(), "");
}

}  // namespace
}  // namespace korvane
