// The silence dialog's contract, run on the fake dialog and on the Qt dialog: created hidden with
// the values asked for, values set by the program call nothing, typed values come back limited to
// their ranges, OK and Cancel reach the callbacks, a busy dialog takes no values and no OK, and a
// closed one calls nothing. The user is played by the fake's helpers on one side and by keys on
// the other.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtSilenceDialogView.h"
#include "tests/contracts/ContractSupport.h"
#include "tests/fakes/FakeSilenceDialog.h"

namespace korvane {
namespace {

// Names the three boxes for both drivers: the fake one picks a Type helper by it, the Qt one an
// accessible name.
enum class Box { Threshold, Minimum, CutAt };

// The helpers of the fake dialog stand in for the user, so rules such as refusing values while
// busy have to be kept by the fake itself; nothing is filtered here.
class FakeDriver {
  public:
    SilenceDialogViews& Views() { return views_; }
    void Type(SilenceDialogView& view, Box box, const std::string& text) {
        fakes::FakeSilenceDialog& fake = static_cast<fakes::FakeSilenceDialog&>(view);
        // The text must start with a number, as std::stod throws otherwise.
        const double value = std::stod(text);
        box == Box::Threshold ? fake.TypeThreshold(value)
        : box == Box::Minimum ? fake.TypeMinimum(value)
                              : fake.TypeCutAt(value);
    }
    void PressEnter(SilenceDialogView& view) {
        static_cast<fakes::FakeSilenceDialog&>(view).PressOk();
    }
    void PressEscape(SilenceDialogView& view) {
        static_cast<fakes::FakeSilenceDialog&>(view).PressCancel();
    }

  private:
    fakes::FakeSilenceDialogViews views_;
};

// Types into the real spin boxes and sends real keys. It has the same member names as FakeDriver
// because the typed tests call both alike.
class QtDriver {
  public:
    SilenceDialogViews& Views() { return views_; }
    // Into the box's text, as the user types it, replacing what is there.
    void Type(SilenceDialogView& view, Box box, const std::string& text) {
        QAbstractSpinBox* spin = SpinBox(view, box);
        // A user cannot type into a box that is disabled or hidden, so nothing is sent. The busy
        // test relies on this path. A box that is not found also ends here and shows up as a
        // missing change in the test.
        if (spin == nullptr || !spin->isEnabled() || !spin->isVisible()) {
            return;
        }
        spin->setFocus();
        spin->selectAll();
        // Empties the selected text first, so that the new digits replace the old value instead of
        // joining it.
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, QString::fromStdString(text));
        // Leaving the box makes the spin box take its text as finished.
        QTest::keyClick(spin, Qt::Key_Tab);
        Settle();
    }
    void PressEnter(SilenceDialogView& view) { Key(view, Qt::Key_Return); }
    void PressEscape(SilenceDialogView& view) { Key(view, Qt::Key_Escape); }

  private:
    static QDialog* Dialog(SilenceDialogView& view) {
        return static_cast<qt::QtSilenceDialogView&>(view).Dialog();
    }
    static QAbstractSpinBox* SpinBox(SilenceDialogView& view, Box box) {
        // The boxes are found by accessible name, so renaming one in the dialog without its
        // constant leaves it unfound here.
        const std::string_view name = box == Box::Threshold ? kSilenceThresholdName
                                      : box == Box::Minimum ? kSilenceMinimumName
                                                            : kSilenceCutAtName;
        for (QAbstractSpinBox* spin : Dialog(view)->findChildren<QAbstractSpinBox*>()) {
            if (spin->accessibleName().toStdString() == name) {
                return spin;
            }
        }
        return nullptr;
    }
    static void Settle() {
        // The condition never holds, so events run for the full limit before the test looks.
        contract::RunQtUntil([] { return false; }, 20);
    }
    static void Key(SilenceDialogView& view, Qt::Key key) {
        // The key goes to the focused widget, as a user's would, so Enter pressed inside a box has
        // to reach OK too. If the focus is outside this dialog, the dialog itself gets the key.
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != Dialog(view)) {
            target = Dialog(view);
        }
        QTest::keyClick(target, key);
        Settle();
    }
    qt::QtSilenceDialogViews views_;
};

// Records what the dialog reports. The callbacks capture the fixture, so a dialog must not outlive
// it.
template <typename Driver>
class SilenceDialogContract : public ::testing::Test {
  protected:
    std::unique_ptr<SilenceDialogView> Create(const SilenceDialogValues& values = {}) {
        SilenceDialogCallbacks callbacks;
        callbacks.valuesChanged = [this](const SilenceDialogValues& v) { changes_.push_back(v); };
        callbacks.ok = [this] { ++oks_; };
        callbacks.cancel = [this] { ++cancels_; };
        return driver_.Views().CreateSilenceDialog(nullptr, values, std::move(callbacks));
    }

    Driver driver_;
    std::vector<SilenceDialogValues> changes_;
    int oks_ = 0;
    int cancels_ = 0;
};

using Drivers = ::testing::Types<FakeDriver, QtDriver>;
TYPED_TEST_SUITE(SilenceDialogContract, Drivers);

TYPED_TEST(SilenceDialogContract, CreatedHiddenWithItsValuesWhichTheProgramSetsSilently) {
    auto view = this->Create({-40.0, 2.5, 0.0});
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(view->Values().thresholdDb, -40.0);
    EXPECT_EQ(view->Values().minSilenceSeconds, 2.5);
    EXPECT_EQ(view->Values().cutAt, 0.0);
    view->Show();
    EXPECT_TRUE(view->IsVisible());
    // All three are set out of range or at its end: -300 comes back as the lowest threshold, 0 as
    // the lowest minimum and 7 as the highest cut position.
    view->SetValues({-300.0, 0.0, 7.0});  // limited to the ranges
    EXPECT_EQ(view->Values().thresholdDb, kSilenceThresholdRange.lowest);
    EXPECT_EQ(view->Values().minSilenceSeconds, kSilenceMinimumRange.lowest);
    EXPECT_EQ(view->Values().cutAt, kSilenceCutAtRange.highest);
    view->SetStatus("3 gaps found");
    EXPECT_EQ(view->Status(), "3 gaps found");
    // Covers everything above at once: creating, showing, setting values and setting the status
    // report no change.
    EXPECT_TRUE(this->changes_.empty());
}

TYPED_TEST(SilenceDialogContract, TypedValuesComeBackWithAllThree) {
    auto view = this->Create();
    view->Show();
    this->driver_.Type(*view, Box::Minimum, "2.5");
    // Ends the test on failure, as back() needs an entry. The last entry is the one read because
    // typing "2.5" may report values on the way.
    ASSERT_FALSE(this->changes_.empty());
    EXPECT_EQ(this->changes_.back().minSilenceSeconds, 2.5);
    // The two boxes not touched come along with their defaults, -48.0 and 0.5, so a receiver never
    // has to merge a partial change.
    EXPECT_EQ(this->changes_.back().thresholdDb, -48.0);
    EXPECT_EQ(this->changes_.back().cutAt, 0.5);
    this->driver_.Type(*view, Box::CutAt, "0.25");
    EXPECT_EQ(this->changes_.back().cutAt, 0.25);
    this->driver_.Type(*view, Box::Threshold, "-60");
    EXPECT_EQ(this->changes_.back().thresholdDb, -60.0);
    EXPECT_EQ(view->Values().thresholdDb, -60.0);
    EXPECT_EQ(view->Values().minSilenceSeconds, 2.5);
}

TYPED_TEST(SilenceDialogContract, EnterIsOkAndEscapeIsCancelAndNeitherCloses) {
    auto view = this->Create();
    view->Show();
    this->driver_.PressEnter(*view);
    EXPECT_EQ(this->oks_, 1);
    EXPECT_TRUE(view->IsVisible());
    this->driver_.PressEscape(*view);
    EXPECT_EQ(this->cancels_, 1);
    EXPECT_TRUE(view->IsVisible());  // the controller closes it
}

TYPED_TEST(SilenceDialogContract, BusyTakesNoValuesAndNoOkButCancel) {
    auto view = this->Create();
    view->Show();
    view->SetBusy(true);
    EXPECT_TRUE(view->IsBusy());
    // The threshold must stay at its default of -48.0 although -30 was typed.
    this->driver_.Type(*view, Box::Threshold, "-30");
    this->driver_.PressEnter(*view);
    EXPECT_TRUE(this->changes_.empty());
    EXPECT_EQ(this->oks_, 0);
    EXPECT_EQ(view->Values().thresholdDb, -48.0);
    this->driver_.PressEscape(*view);
    EXPECT_EQ(this->cancels_, 1);
    view->SetBusy(false);
    // The one OK counted is this press; the one made while busy is not kept and delivered later.
    this->driver_.PressEnter(*view);
    EXPECT_EQ(this->oks_, 1);
}

TYPED_TEST(SilenceDialogContract, ClosedHidesForGoodAndCallsNothing) {
    auto view = this->Create();
    view->Show();
    // Closing hides the dialog but does not destroy it: the object stays usable, and the keys and
    // the Show below must have no effect.
    view->Close();
    EXPECT_FALSE(view->IsVisible());
    this->driver_.PressEnter(*view);
    this->driver_.PressEscape(*view);
    view->Show();
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(this->oks_, 0);
    EXPECT_EQ(this->cancels_, 0);
}

}  // namespace
}  // namespace korvane
