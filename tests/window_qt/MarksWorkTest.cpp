// The user's work with marks on the real window: a label file of two regions imported and cut
// "By marks" into exactly those two regions, under the names the table shows for the template
// typed; a label typed into the table (beginning with "m", which elsewhere adds a mark); and the
// marks found again when the program starts again, also after they were saved into the file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "res/Resources.h"
#include "ui/MarksStore.h"

namespace korvane {

// A mark as a failing check shows it.
static void PrintTo(const Mark& mark, std::ostream* out) {
    *out << mark.frame << (mark.end ? "-" + std::to_string(*mark.end) : "") << " \"" << mark.label
         << '"';
}

namespace {

namespace fs = std::filesystem;
using windowtest::BoxAnswerer;
using windowtest::WaitUntil;

constexpr std::uint32_t kRate = 8000;
constexpr std::int64_t kSecond = kRate;        // frames
constexpr std::uint32_t kFrames = 60 * kRate;  // a minute of 16-bit mono

class MarksWorkTest : public windowtest::RealWindowTest {
  protected:
    void SetUp() override {
        ShowWindowFor(test::MakeCanonicalWav(test::PcmFormat{1, kRate, 16, 1}, kFrames));
        song_ = choosers_.path;
        Open();
    }
    void Open() {
        choosers_.path = song_;
        Click(res::IDC_OPEN_WAV);
        ASSERT_TRUE(WaitUntil([&] { return dlg_.Source().IsOpen(); }));
    }
    QTableWidget* Table() const { return window_->QtMarksTable().Widget(); }
    // Types text key by key into whatever has the focus, as a user does.
    static void TypeKeys(const std::string& text) {
        for (const char c : text) {
            QTest::keyClick(QApplication::focusWidget(), c);
        }
    }
    // Clicks the label cell of a row of the marks table and types text there, without Enter.
    void TypeLabel(int row, const std::string& text) {
        QTableWidget* table = Table();
        const QRect cell = table->visualItemRect(table->item(row, 4));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(QApplication::focusWidget(), table);
        TypeKeys(text);
    }
    std::string Cell(int row, int column) const {
        const QTableWidgetItem* item = Table()->item(row, column);
        return item != nullptr ? item->text().toStdString() : std::string();
    }
    // Closes the window by its close box, as the user ends the program.
    void CloseByTheCloseBox(CMainDlg& dlg) {
        window_->Widget()->close();
        QCoreApplication::processEvents();
        dlg.DestroyWindow();
    }

    std::string song_;
};

TEST_F(MarksWorkTest, ImportedRegionsAreCutExactlyUnderTheNamesTheTableShows) {
    const fs::path labels = folder_ / "Regions.txt";
    {
        const std::string text = "0.5\t24.5\tRegion A\n27.2\t58.8\tRegion B\n";
        test::WriteFile(labels, test::Bytes(text.begin(), text.end()));
    }
    choosers_.path = labels.string();
    Click(res::IDC_IMPORT_MARKS);
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 2U);
    ASSERT_EQ(Table()->rowCount(), 2);
    // #, Start, End, Length, Label: the regions whole.
    for (const auto& [row, start, end, length, label] :
         std::vector<std::tuple<int, std::string, std::string, std::string, std::string>>{
             {0, "0:00:00.500", "0:00:24.500", "0:00:24.000", "Region A"},
             {1, "0:00:27.200", "0:00:58.800", "0:00:31.600", "Region B"}}) {
        EXPECT_EQ(Cell(row, 1), start);
        EXPECT_EQ(Cell(row, 2), end);
        EXPECT_EQ(Cell(row, 3), length);
        EXPECT_EQ(Cell(row, 4), label);
    }

    Click(res::IDC_MODE_BY_MARKS);
    const fs::path out = folder_.path() / "regions";  // made by the cut
    SetField(res::IDC_OUTPUT_FOLDER, out.string());
    EXPECT_EQ(Cell(0, 5), "Song_0.wav");
    // The names follow the template as it is typed; one that would be refused says why.
    SetField(res::IDC_NAME_TEMPLATE, "{n:02} {label");
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 5).find("is not closed") != std::string::npos; }))
        << Cell(0, 5);
    SetField(res::IDC_NAME_TEMPLATE, "{n:02} {label}");
    ASSERT_TRUE(WaitUntil([&] { return Cell(0, 5) == "01 Region A.wav"; })) << Cell(0, 5);
    EXPECT_EQ(Cell(1, 5), "02 Region B.wav");

    StartCut(res::IDC_START_BY_MARKS);
    EXPECT_EQ(test::FilesIn(out), (std::vector<std::string>{"01 Region A.wav", "02 Region B.wav"}));
    ExpectFrames(out / "01 Region A.wav", kSecond / 2, 49 * kSecond / 2);
    ExpectFrames(out / "02 Region B.wav", 272 * kSecond / 10, 588 * kSecond / 10);
}

TEST_F(MarksWorkTest, ALabelTypedInTheTableIsTypedEvenWhereItsLettersAreKeys) {
    QTest::keyClick(window_->Widget(), Qt::Key_M);  // a mark at the play position, the start
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 1U);
    const PlayerState before = dlg_.Player()->State();
    // "m" adds a mark, "r" a region, Space plays: in the label they are letters.
    TypeLabel(0, "morning run");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the table takes an edit in once its key is handled
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 1U);
    EXPECT_EQ(dlg_.MarksOfFile().List()[0].label, "morning run");
    EXPECT_EQ(Cell(0, 4), "morning run");
    EXPECT_EQ(dlg_.Player()->State(), before);

    // Where no text is edited, M adds a mark again.
    QWidget* canvas = window_->QtWaveform().Canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      QPoint(canvas->width() / 2, canvas->height() / 2));
    QTest::keyClick(canvas, Qt::Key_M);
    EXPECT_EQ(dlg_.MarksOfFile().Count(), 2U);
}

// Ending the program asks nothing and loses nothing, by the close box or by Quit, a label still
// being typed included; each next run finds the marks, and after "Save marks into the file"
// (which changes the file) finds them kept for the file as it is, with no question which to show.
TEST_F(MarksWorkTest, TheMarksComeBackWhenTheProgramStartsAgain) {
    QTest::keyClick(window_->Widget(), Qt::Key_M);
    SetField(res::IDC_START_SECOND, "10");
    SetField(res::IDC_END_SECOND, "20");
    ASSERT_TRUE(WaitUntil([&] { return dlg_.Selection().has_value(); }));
    QTest::keyClick(window_->Widget(), Qt::Key_R);
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 2U);
    TypeLabel(1, "chorus");
    {
        BoxAnswerer answerer;
        CloseByTheCloseBox(dlg_);
        EXPECT_TRUE(answerer.Boxes().empty());
    }
    std::vector<Mark> expected{{0}, {10 * kSecond, "chorus", 20 * kSecond}};

    // Each next run of the program: the marks as the last one left them, then what it does.
    const auto nextRun = [&](const std::string& name, const std::function<void(CMainDlg&)>& work) {
        SCOPED_TRACE(name);
        CMainApp app(platform_);
        CMainDlg next(platform_, app);
        window_ = windowtest::CreateAndShow(next);
        ASSERT_NE(window_, nullptr);
        BoxAnswerer answerer;
        choosers_.path = song_;
        Click(res::IDC_OPEN_WAV);
        ASSERT_TRUE(WaitUntil([&] { return next.Source().IsOpen(); }));
        EXPECT_EQ(next.MarksOfFile().List(), expected);
        EXPECT_EQ(Table()->rowCount(), 2);
        EXPECT_TRUE(answerer.Boxes().empty()) << answerer.Texts().front();
        EXPECT_EQ(window_->Status(StatusField::Outcome), "");  // no "The file changed"
        EXPECT_EQ(MarksStore(MarksStore::DefaultFolder()).Load(*IdentityOf(song_)).found,
                  MarksStore::Found::Kept);
        work(next);
        EXPECT_TRUE(answerer.Boxes().empty()) << answerer.Texts().front();
        next.DestroyWindow();
    };
    nextRun("quit while typing", [&](CMainDlg&) {
        TypeLabel(0, "intro");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QCoreApplication::processEvents();
        expected[0].label = "intro";
    });
    nextRun("saved into the file", [&](CMainDlg& next) {
        Click(res::IDC_SAVE_MARKS);
        CloseByTheCloseBox(next);
    });
    nextRun("after saving into the file", [&](CMainDlg& next) { CloseByTheCloseBox(next); });
}

}  // namespace
}  // namespace korvane
