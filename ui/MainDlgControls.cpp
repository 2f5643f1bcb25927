// The main window's fields, their exchange with the controls, its initialisation, the three split
// modes and the split-count up-down with its "each size" readout.

#include <algorithm>
#include <cctype>
#include <climits>
#include <utility>

#include "res/Resources.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"
#include "ui/Profile.h"
#include "ui/WindowReporter.h"

namespace korvane {

namespace {

constexpr const char* kPromptInteger = "Please enter an integer.";

// Both up-downs get this range. Text typed into their fields is not held to it here: the parsers
// below take any int.
constexpr int kUpDownMinimum = 1;
constexpr int kUpDownMaximum = 10000;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign and the decimal digits after it, from text[i] on; i moves past them. The
// magnitude stops growing once it is past the int range, so a long number comes out of range
// without overflowing.
long long ReadSignedDigits(std::string_view text, std::size_t& i) {
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // A magnitude of 2147483648 must still pass so that INT_MIN can be read. One more digit
        // after it gives at most 21474836489, which long long holds; further digits are skipped
        // but still consumed.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[i] - '0');
        }
        ++i;
    }
    return negative ? -value : value;
}

}  // namespace

// Strict parse: the whole text must be one integer with optional blanks around it, so " 12 " gives
// 12 while "12a" and an out-of-range number give nothing.
std::optional<int> ParseDialogInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    const std::size_t first = i;
    const long long value = ReadSignedDigits(text, i);
    if (value > INT_MAX || value < INT_MIN) {
        return std::nullopt;
    }
    // ReadSignedDigits also returns 0 when it finds no digits, so a zero counts only if the first
    // character after the blanks is '0'. This turns away "", "-" and "abc", and also "-0" and
    // "+0".
    if (value == 0 && (first == text.size() || text[first] != '0')) {
        return std::nullopt;
    }
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Lenient parse that cannot fail: "12abc" gives 12, text without leading digits gives 0, and a
// number beyond int is clamped to its nearest limit. OnSplitByTime relies on the 0 to refuse such
// text as a piece length.
int ParseLeadingInteger(std::string_view text) {
    std::size_t i = 0;
    // isspace is undefined for negative values, which a plain char may hold for non-ASCII bytes,
    // hence the cast.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    const long long value = ReadSignedDigits(text, i);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// On failure the member keeps its previous value, and the focus goes to the field once the prompt
// has been shown.
bool CMainDlg::ExchangeInteger(MainField field, int& member) {
    if (std::optional<int> value = ParseDialogInteger(m_view->Text(field))) {
        member = *value;
        return true;
    }
    CWindowReporter(m_platform.boxes, OwnerWindow()).ApplicationBox(kPromptInteger);
    m_view->SetFocus(field);
    return false;
}

// False copies members to controls, true copies controls to members. Taking stops at the first
// field that does not parse: a bad EndHour leaves the start times already updated, but the end
// times, output file and split count as they were. The output folder and piece length are not
// exchanged here.
bool CMainDlg::UpdateData(bool saveAndValidate) {
    // One table serves both directions; its order decides which bad field is prompted for first.
    const std::pair<MainField, int*> times[] = {
        {MainField::StartHour, &m_nStartHour},     {MainField::StartMinute, &m_nStartMinute},
        {MainField::StartSecond, &m_nStartSecond}, {MainField::EndHour, &m_nEndHour},
        {MainField::EndMinute, &m_nEndMinute},     {MainField::EndSecond, &m_nEndSecond},
    };
    MainWindowView& view = *m_view;
    if (!saveAndValidate) {
        view.SetText(MainField::Title, m_source.Title());
        view.SetToolTip(MainField::Title, m_source.Path());
        for (const auto& [field, member] : times) {
            view.SetText(field, std::to_string(*member));
        }
        view.SetText(MainField::OutputFile, m_strOutputFile);
        view.SetText(MainField::SplitCount, std::to_string(m_nSplitCount));
        return true;
    }
    for (const auto& [field, member] : times) {
        if (!ExchangeInteger(field, *member)) {
            return false;
        }
    }
    m_strOutputFile = view.Text(MainField::OutputFile);
    return ExchangeInteger(MainField::SplitCount, m_nSplitCount);
}

bool CMainDlg::OnInitDialog() {
    MainWindowView& view = *m_view;
    // This runs before the stored output file is read, so that field is set again below.
    UpdateData(false);

    if (const std::string_view about = res::LoadString(res::IDS_ABOUTBOX); !about.empty()) {
        view.AddWindowMenuItem(res::IDM_ABOUTBOX, about);
    }
    InitCommands();

    view.SetSeekRange(0, CSeekSlider::kSteps);
    view.SetSeekPos(0);
    view.SetUpDownRange(MainUpDown::SplitCount, kUpDownMinimum, kUpDownMaximum);

    SettingsStore& settings = m_platform.settings;
    m_strOutputFolder = settings.GetProfileString(profile::kSection, profile::kOutputFolder,
                                                  m_app.DefaultOutputFolder());
    view.SetText(MainField::OutputFolder, m_strOutputFolder);
    m_strOutputFile = settings.GetProfileString(profile::kSection, profile::kOutputCutFile,
                                                m_app.DefaultOutputFile());
    view.SetText(MainField::OutputFile, m_strOutputFile);

    view.SetUpDownRange(MainUpDown::SplitSeconds, kUpDownMinimum, kUpDownMaximum);
    m_nSplitSeconds = kDefaultSplitSeconds;
    view.SetText(MainField::SplitSeconds, std::to_string(m_nSplitSeconds));

    OnModeBySample();
    return true;
}

// The mode is stored before ShowSelection runs, so anything reading m_mode from there on finds the
// new one.
void CMainDlg::OnModeBySample() {
    m_view->ShowMode(SplitMode::BySample);
    m_mode = SplitMode::BySample;
    ShowSelection();
}

void CMainDlg::OnModeBySize() {
    m_view->ShowMode(SplitMode::BySize);
    m_mode = SplitMode::BySize;
    ShowSelection();
}

void CMainDlg::OnModeByTime() {
    m_view->ShowMode(SplitMode::ByTime);
    m_mode = SplitMode::ByTime;
    ShowSelection();
}

bool CMainDlg::OnDeltaposSplitCount(int pos, int delta) {
    if (CutRunning()) {
        return false;
    }
    // The readout follows the position the up-down is moving to, not the field's text: pos 4 with
    // delta 1 shows the size for 5 parts. Widening first keeps the sum from overflowing int.
    UpdateEachSize(static_cast<std::int64_t>(pos) + delta);
    return true;
}

void CMainDlg::OnSplitCountEdited() {
    if (!m_source.IsOpen()) {
        return;
    }
    const std::optional<int> count = ParseDialogInteger(m_view->Text(MainField::SplitCount));
    // The readout is cleared here because UpdateEachSize returns without touching it for counts
    // below 1.
    if (!count || *count < 1) {
        m_view->SetText(MainField::EachSize, "");
        return;
    }
    UpdateEachSize(*count);
}

void CMainDlg::UpdateEachSize(std::int64_t n) {
    if (n < 1 || !m_source.IsOpen()) {
        return;
    }
    // Both divisions round down, and the file size includes the header: 10000000 bytes in 3 parts
    // gives 3333333, shown as 3255KB. The check above also keeps n from being zero here.
    const std::int64_t kilobytes = m_source.Layout().nFileSize / n / 1024;
    m_view->SetText(MainField::EachSize, std::to_string(kilobytes) + "KB");
}

}  // namespace korvane
