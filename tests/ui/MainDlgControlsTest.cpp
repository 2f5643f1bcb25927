// The main window's fields and controls: initial state, the field exchange, the split modes and
// the split-count up-down with its readout.

#include <climits>
#include <optional>
#include <set>
#include <vector>

#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;

// Drives the main dialog through a fake window and compares what its controls show with the values
// the dialog holds. Typed text stays in its control until dlg->UpdateData(true) takes it into the
// dialog's members, and UpdateData(false) writes the members back over the controls. The tests
// therefore read both sides: Text() gives the control, Shown() the held value. Each fixture test
// begins with a window already open, so one that needs other stored settings must open it again.
// The plain TEST cases need no window, since they check the integer parsers and the default output
// paths alone.
class MainDlgControlsTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }

    std::string Text(int id) const { return window->GetItemText(id); }
    bool Visible(int id) const { return window->IsItemVisible(id); }
};

TEST_F(MainDlgControlsTest, StartsInBySampleWithDefaultsFromTheHomeFolder) {
    EXPECT_EQ(Text(IDC_TITLE), "");
    for (int id : {IDC_START_HOUR, IDC_START_MINUTE, IDC_START_SECOND, IDC_END_HOUR, IDC_END_MINUTE,
                   IDC_END_SECOND}) {
        EXPECT_EQ(Text(id), "0") << id;
    }
    EXPECT_EQ(Text(IDC_SPLIT_COUNT), "2");
    EXPECT_EQ(Text(IDC_SPLIT_SECONDS), "60");
    EXPECT_EQ(Text(IDC_OUTPUT_FOLDER), "/home/tester/");
    EXPECT_EQ(Text(IDC_OUTPUT_FILE), "/home/tester/clip1.wav");
    EXPECT_EQ(Text(IDC_EACH_SIZE), "");
    EXPECT_EQ(dlg->Source().Path(), "");

    // A few controls stand for their modes here; ModesShowOnlyTheirOwnControls compares the
    // complete sets. The close button is hidden while no file is open.
    EXPECT_TRUE(window->GetCheck(IDC_MODE_BY_SAMPLE));
    EXPECT_TRUE(Visible(IDC_START_BY_SAMPLE));
    EXPECT_FALSE(Visible(IDC_SPLIT_COUNT));
    EXPECT_FALSE(Visible(IDC_SPLIT_SECONDS));
    EXPECT_FALSE(Visible(IDC_CLOSE_FILE));

    const auto& seek = window->Item(IDC_SEEK);
    EXPECT_EQ(seek.minimum, 0);
    EXPECT_EQ(seek.maximum, 600);
    EXPECT_EQ(seek.pos, 0);
    // The lower limit of 1 binds the arrows but not the keyboard: a typed "0" or "-2" still
    // reaches the dialog, so the code behind the edits has to handle such counts itself.
    for (int id : {IDC_SPLIT_COUNT_SPIN, IDC_SPLIT_SECONDS_SPIN}) {
        EXPECT_EQ(window->Item(id).minimum, 1) << id;
        EXPECT_EQ(window->Item(id).maximum, 10000) << id;
    }

    ASSERT_EQ(window->menuItems.size(), 1u);
    EXPECT_EQ(window->menuItems[0].commandId, IDM_ABOUTBOX);
    EXPECT_EQ(window->menuItems[0].text, "&About Korvane");
    EXPECT_TRUE(window->UnknownIds().empty());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(settings.writes.empty());
}

TEST_F(MainDlgControlsTest, StoredOutputsReplaceTheDefaults) {
    settings.values[{"Option", "output_folder"}] = "/data/cuts/";
    settings.values[{"Option", "output_cut_file"}] = "/data/one.wav";
    // SetUp has already opened a window with no stored values. The settings are looked up while a
    // window opens, so a second one is needed for the new values to show.
    OpenWindow();
    EXPECT_EQ(Text(IDC_OUTPUT_FOLDER), "/data/cuts/");
    EXPECT_EQ(Text(IDC_OUTPUT_FILE), "/data/one.wav");
    EXPECT_EQ(Shown(MainField::OutputFile), "/data/one.wav");
}

// The separator is added only where the home folder lacks one, so "/home/tester" and
// "/home/tester/" give the same result and "/" is not doubled. An empty home folder falls back to
// the root, giving "/" and "/clip1.wav". The file is the folder plus a bare name, which is why a
// missing separator would yield "/home/testerclip1.wav".
TEST(MainAppDefaults, OutputFolderEndsWithOneSeparator) {
    struct Case {
        std::string home;
        std::string folder;
    };
    const Case cases[] = {
        {"/home/tester", "/home/tester/"},
        {"/home/tester/", "/home/tester/"},
        {"/", "/"},
        {"", "/"},
    };
    for (const Case& c : cases) {
        fakes::FakePlatform fake;
        // The lambda refers to the loop's case, which is fine because the app is destroyed at the
        // end of the same iteration.
        CMainApp app(fake.platform, [&] { return c.home; });
        EXPECT_EQ(app.DefaultOutputFolder(), c.folder) << c.home;
        EXPECT_EQ(app.DefaultOutputFile(), c.folder + "clip1.wav") << c.home;
    }
}

TEST(DialogIntegerRule, AcceptsSignedDecimalsBetweenBlanksAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Blanks are spaces and tabs, on either side; a line feed makes the text invalid. A plain zero
    // is accepted but a signed one is not. The whole text must be used up, so "7a" and "1,000"
    // fail instead of giving 7 and 1, and a number one past INT_MAX or below INT_MIN is refused,
    // not clamped.
    const Case cases[] = {
        {"7", 7},
        {" \t7\t ", 7},
        {"007", 7},
        {"+12", 12},
        {"-12", -12},
        {"0", 0},
        {"  0  ", 0},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-0", std::nullopt},
        {"+0", std::nullopt},
        {"-", std::nullopt},
        {"1,000", std::nullopt},
        {"7a", std::nullopt},
        {"7 8", std::nullopt},
        {"x7", std::nullopt},
        {"\n7", std::nullopt},
        {"7\n", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDialogInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(LeadingIntegerRule, ReadsAsFarAsTheDigitsGo) {
    struct Case {
        const char* text;
        int value;
    };
    // Unlike ParseDialogInteger, this parser has no failure result. It skips leading white space,
    // line feeds included, takes an optional sign and stops at the first character that is no
    // digit: "3.9" gives 3 and "1,000" gives 1. Without a digit right after the sign the result is
    // 0, so a caller cannot tell "abc" from "0". Values out of range are clamped to INT_MAX or
    // INT_MIN.
    const Case cases[] = {
        {"60", 60},
        {"45 x", 45},
        {"  \t\n 9s", 9},
        {"-5", -5},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"1,000", 1},
        {"3.9", 3},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseLeadingInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

// The exchange checks that a field is an integer, not that it makes sense as a time: hour -4 and
// minute 75 are both taken. Range errors are therefore left to whatever uses the values later.
TEST_F(MainDlgControlsTest, ExchangeTakesEveryFieldWhenAllParse) {
    Type(IDC_START_HOUR, " 1 ");
    Type(IDC_START_MINUTE, "2");
    Type(IDC_START_SECOND, "3");
    Type(IDC_END_HOUR, "-4");
    Type(IDC_END_MINUTE, "75");
    Type(IDC_END_SECOND, "006");
    Type(IDC_OUTPUT_FILE, "/tmp/typed.wav");
    Type(IDC_SPLIT_COUNT, "5");
    EXPECT_TRUE(dlg->UpdateData(true));
    EXPECT_TRUE(boxes.Shown().empty());

    // And back: every member shown in its control, typed text replaced.
    for (int id : {IDC_START_HOUR, IDC_START_MINUTE, IDC_START_SECOND, IDC_END_HOUR, IDC_END_MINUTE,
                   IDC_END_SECOND, IDC_OUTPUT_FILE, IDC_SPLIT_COUNT, IDC_TITLE}) {
        Type(id, "junk");
    }
    // Members are shown as plain numbers, so the typed " 1 " comes back as "1" and "006" as "6".
    // The junk typed just before proves that each control is really written and does not merely
    // keep its old text.
    dlg->UpdateData(false);
    EXPECT_EQ(Text(IDC_START_HOUR), "1");
    EXPECT_EQ(Text(IDC_START_MINUTE), "2");
    EXPECT_EQ(Text(IDC_START_SECOND), "3");
    EXPECT_EQ(Text(IDC_END_HOUR), "-4");
    EXPECT_EQ(Text(IDC_END_MINUTE), "75");
    EXPECT_EQ(Text(IDC_END_SECOND), "6");
    EXPECT_EQ(Text(IDC_OUTPUT_FILE), "/tmp/typed.wav");
    EXPECT_EQ(Text(IDC_SPLIT_COUNT), "5");
    // The title is the open file's own; the window never hands it back.
    EXPECT_EQ(Text(IDC_TITLE), dlg->Source().Title());
}

// A refused exchange is not undone. Fields before the bad one have already been taken, while the
// bad one and those after it keep their old values. With an empty start minute, for example, the
// start hour becomes 1 and the other numbers stay 9. Code that calls UpdateData(true) has to
// expect this mixture when it returns false.
TEST_F(MainDlgControlsTest, ExchangeStopsAtTheFirstFieldThatIsNoInteger) {
    struct Case {
        int badField;
        const char* badText;
    };
    const Case cases[] = {
        {IDC_START_MINUTE, ""},
        {IDC_START_MINUTE, "-0"},
        {IDC_END_SECOND, "5s"},
        {IDC_SPLIT_COUNT, "1,000"},
    };
    // This must list the fields in the order the dialog exchanges them, because the check below
    // splits the list at the bad field. Changing the exchange order means changing this array too.
    const int order[] = {IDC_START_HOUR, IDC_START_MINUTE, IDC_START_SECOND, IDC_END_HOUR,
                         IDC_END_MINUTE, IDC_END_SECOND,   IDC_SPLIT_COUNT};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.badField) + " \"" + c.badText + "\"");
        OpenWindow();
        boxes.Clear();
        for (int id : order) {
            Type(id, "9");
        }
        // This first exchange gives the members a known 9, so that a later 1 can only come from
        // the refused exchange.
        ASSERT_TRUE(dlg->UpdateData(true));
        for (int id : order) {
            Type(id, "1");
        }
        Type(IDC_OUTPUT_FILE, "/tmp/typed.wav");
        Type(c.badField, c.badText);

        EXPECT_FALSE(dlg->UpdateData(true));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Last().text, "Please enter an integer.");
        EXPECT_EQ(boxes.Last().caption, boxes.applicationName);
        EXPECT_EQ(boxes.Last().icon, BoxIcon::Exclamation);
        EXPECT_EQ(boxes.Last().buttons, BoxButtons::Ok);
        EXPECT_EQ(boxes.Last().owner, dlg->OwnerWindow());
        EXPECT_EQ(window->FocusedItem(), c.badField);

        // What was taken shows once the members are shown again.
        dlg->UpdateData(false);
        // Turns false at the bad field itself, which therefore counts among those that keep their
        // 9.
        bool before = true;
        for (int id : order) {
            if (id == c.badField) {
                before = false;
            }
            EXPECT_EQ(Text(id), before ? "1" : "9") << id;
        }
        // The output file is exchanged between the times and the count.
        const bool fileTaken = c.badField == IDC_SPLIT_COUNT;
        EXPECT_EQ(Text(IDC_OUTPUT_FILE),
                  fileTaken ? "/tmp/typed.wav" : std::string("/home/tester/clip1.wav"));
    }
}

// Each mode has its own set of visible controls, and a further set is visible in every mode. A
// control of the dialog template found in neither set is expected to be hidden, so a newly added
// control has to be entered in the right set here. The output folder controls belong to three
// modes, so leaving one of them must not hide what the next one needs.
TEST_F(MainDlgControlsTest, ModesShowOnlyTheirOwnControls) {
    const std::set<int> bySample = {
        IDC_START_TIME,        IDC_END_TIME,    IDC_START_HOUR,      IDC_START_SEP1,
        IDC_START_MINUTE,      IDC_START_SEP2,  IDC_START_SECOND,    IDC_END_HOUR,
        IDC_END_SEP1,          IDC_END_MINUTE,  IDC_END_SEP2,        IDC_END_SECOND,
        IDC_OUTPUT_FILE_LABEL, IDC_OUTPUT_FILE, IDC_START_BY_SAMPLE, IDC_BROWSE_OUTPUT_FILE};
    const std::set<int> bySize = {IDC_SPLIT_COUNT_LABEL,   IDC_SPLIT_COUNT,   IDC_SPLIT_COUNT_SPIN,
                                  IDC_EACH_SIZE_LABEL,     IDC_EACH_SIZE,     IDC_START_BY_SIZE,
                                  IDC_OUTPUT_FOLDER_LABEL, IDC_OUTPUT_FOLDER, IDC_BROWSE_FOLDER};
    const std::set<int> byTime = {IDC_SPLIT_SECONDS_LABEL, IDC_SPLIT_SECONDS,
                                  IDC_SPLIT_SECONDS_SPIN,  IDC_SECONDS_LABEL,
                                  IDC_START_BY_TIME,       IDC_OUTPUT_FOLDER_LABEL,
                                  IDC_OUTPUT_FOLDER,       IDC_BROWSE_FOLDER};
    const std::set<int> byMarks = {IDC_NAME_TEMPLATE_LABEL, IDC_NAME_TEMPLATE, IDC_START_BY_MARKS,
                                   IDC_OUTPUT_FOLDER_LABEL, IDC_OUTPUT_FOLDER, IDC_BROWSE_FOLDER};
    const std::set<int> always = {IDC_OPEN_WAV,
                                  IDC_TITLE,
                                  IDC_MODE_BY_SAMPLE,
                                  IDC_MODE_BY_SIZE,
                                  IDC_MODE_BY_TIME,
                                  IDC_MODE_BY_MARKS,
                                  IDC_HOMEPAGE,
                                  IDC_HELP,
                                  IDC_WAVEFORM,
                                  IDC_MARKS,
                                  IDC_ADD_MARK,
                                  IDC_IMPORT_MARKS,
                                  IDC_EXPORT_MARKS,
                                  IDC_FIND_SILENCES,
                                  IDC_SAVE_MARKS,
                                  IDC_SAVE_MARKS_COPY,
                                  IDC_ADD_REGION,
                                  IDC_CLEAR_MARKS,
                                  IDC_SEEK,
                                  IDC_POSITION,
                                  IDC_PLAY,
                                  IDC_PAUSE,
                                  IDC_STOP};
    struct Case {
        int radio;
        const std::set<int>* shown;
    };
    const Case cases[] = {{IDC_MODE_BY_SIZE, &bySize},
                          {IDC_MODE_BY_TIME, &byTime},
                          {IDC_MODE_BY_MARKS, &byMarks},
                          {IDC_MODE_BY_SAMPLE, &bySample},
                          {IDC_MODE_BY_SAMPLE, &bySample}};  // again: the same result

    Type(IDC_START_MINUTE, "5");
    Type(IDC_OUTPUT_FOLDER, "/typed/");
    std::vector<std::string> textsBefore;
    for (const auto& t : FindDialogTemplate(IDD_MAIN)->controls) {
        // Controls with the id IDC_STATIC cannot be told apart by id. They get an empty entry
        // instead of being skipped, which keeps the index in step with the template when the texts
        // are compared after the clicks.
        textsBefore.push_back(t.id == IDC_STATIC ? "" : Text(t.id));
    }
    for (const Case& c : cases) {
        Click(c.radio);
        for (const auto& t : FindDialogTemplate(IDD_MAIN)->controls) {
            if (t.id == IDC_STATIC) {
                continue;
            }
            // Visibility is checked after each click in turn, so controls left over from the
            // previous mode would be caught as well.
            const bool expected = always.contains(t.id) || c.shown->contains(t.id);
            EXPECT_EQ(Visible(t.id), expected) << "radio " << c.radio << ", control " << t.id;
        }
    }
    std::size_t i = 0;
    for (const auto& t : FindDialogTemplate(IDD_MAIN)->controls) {
        EXPECT_EQ(t.id == IDC_STATIC ? "" : Text(t.id), textsBefore[i++]) << t.id;
    }
    EXPECT_EQ(Shown(MainField::StartMinute), "0");  // the modes take no field
}

TEST_F(MainDlgControlsTest, SplitCountReadoutEstimatesOnePiece) {
    LoadTenSecondSource();  // 1,764,044 bytes
    struct Case {
        int pos;
        int delta;
        const char* readout;
    };
    // The handler gets the position before the step and the change, and the count is their sum.
    // The readout is the file size divided by the count in whole kilobytes of 1024 bytes, rounded
    // down: 1,764,044 / 3 is about 588,014 bytes, or 574KB. The order of the cases matters: the
    // sum 0 leaves the readout alone, so the second case sees the first one's 574KB. In the last
    // case the sum does not fit in an int and must be formed without overflowing.
    const Case cases[] = {
        {2, 1, "574KB"},      // n = 3
        {1, -1, "574KB"},     // n = 0: unchanged
        {1, 1, "861KB"},      // n = 2
        {9999, 1, "0KB"},     // n = 10000
        {3, -1, "861KB"},     // n = 2
        {INT_MAX, 1, "0KB"},  // no overflow on the way
    };
    for (const Case& c : cases) {
        // The up-down may always move.
        EXPECT_TRUE(dlg->OnDeltaposSplitCount(c.pos, c.delta));
        EXPECT_EQ(Text(IDC_EACH_SIZE), c.readout) << c.pos << " + " << c.delta;
    }
}

// The arrow still moves the count from 2 to 3 when no file is open; just the estimate is left
// empty.
TEST_F(MainDlgControlsTest, SplitCountReadoutNeedsASource) {
    window->StepUpDown(IDC_SPLIT_COUNT_SPIN, 1);
    EXPECT_EQ(Text(IDC_EACH_SIZE), "");
    EXPECT_EQ(Text(IDC_SPLIT_COUNT), "3");
}

// A typed count shows its piece size at once; text that is no count of at least one shows none
// (the thousands separators the up-down writes included, which the exchange refuses as well).
TEST_F(MainDlgControlsTest, TypedCountShowsItsPieceSizeAtOnce) {
    Type(IDC_SPLIT_COUNT, "3");
    EXPECT_EQ(Text(IDC_EACH_SIZE), "") << "nothing without a source";

    LoadTenSecondSource();  // 1,764,044 bytes
    // Unlike a step to 0, typed text that is no valid count clears the readout, so the cases
    // alternate between good and bad text to show that no old size remains. Rounding down shows
    // here too: 1,764,044 / 4 is 441,011 bytes, about 430.7 kilobytes, shown as 430KB.
    const std::pair<const char*, const char*> typed[] = {
        {"3", "574KB"}, {"", ""},   {" 4 ", "430KB"}, {"0", ""},     {"2", "861KB"},
        {"x7", ""},     {"-2", ""}, {"10000", "0KB"}, {"1,000", ""}, {"1", "1722KB"},
    };
    for (const auto& [text, readout] : typed) {
        Type(IDC_SPLIT_COUNT, text);
        EXPECT_EQ(Text(IDC_EACH_SIZE), readout) << '"' << text << '"';
    }
    window->StepUpDown(IDC_SPLIT_COUNT_SPIN, 1);  // and the arrow steps on from the typed 1
    EXPECT_EQ(Text(IDC_EACH_SIZE), "861KB");
}

// Stepping the count from 999 writes "1,000", which the dialog's integer rule rejects because of
// the comma. The held count then stays at its initial 2 although the edit shows something else.
TEST_F(MainDlgControlsTest, SplitCountUpDownWritesSeparatorsThatTheExchangeRefuses) {
    Type(IDC_SPLIT_COUNT, "999");
    window->StepUpDown(IDC_SPLIT_COUNT_SPIN, 1);
    EXPECT_EQ(Text(IDC_SPLIT_COUNT), "1,000");
    EXPECT_FALSE(dlg->UpdateData(true));
    EXPECT_EQ(boxes.Last().text, "Please enter an integer.");
    EXPECT_EQ(Shown(MainField::SplitCount), "2");

    Type(IDC_SPLIT_SECONDS, "999");
    window->StepUpDown(IDC_SPLIT_SECONDS_SPIN, 1);
    // The seconds up-down writes its number without a separator, so the two controls differ in
    // this one respect.
    EXPECT_EQ(Text(IDC_SPLIT_SECONDS), "1000");
}

}  // namespace
}  // namespace korvane::test
