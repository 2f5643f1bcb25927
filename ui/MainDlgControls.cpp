// The main window's fields, their exchange with the controls, its initialisation, the three split
// modes and the split-count up-down with its "each size" readout.

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <utility>

#include "res/Resources.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"
#include "ui/WindowReporter.h"

namespace korvane {

namespace {

constexpr const char* kPromptInteger = "Please enter an integer.";

constexpr int kSliderSteps = 600;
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
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[i] - '0');
        }
        ++i;
    }
    return negative ? -value : value;
}

// The controls of each split mode.
constexpr std::array kBySampleControls = {
    res::IDC_SEEK,       res::IDC_POSITION,          res::IDC_PLAY,        res::IDC_PAUSE,
    res::IDC_STOP,       res::IDC_START_TIME,        res::IDC_END_TIME,    res::IDC_START_HOUR,
    res::IDC_START_SEP1, res::IDC_START_MINUTE,      res::IDC_START_SEP2,  res::IDC_START_SECOND,
    res::IDC_END_HOUR,   res::IDC_END_SEP1,          res::IDC_END_MINUTE,  res::IDC_END_SEP2,
    res::IDC_END_SECOND, res::IDC_OUTPUT_FILE_LABEL, res::IDC_OUTPUT_FILE, res::IDC_START_BY_SAMPLE,
};
constexpr std::array kBySizeControls = {
    res::IDC_SPLIT_COUNT_LABEL, res::IDC_SPLIT_COUNT, res::IDC_SPLIT_COUNT_SPIN,
    res::IDC_EACH_SIZE_LABEL,   res::IDC_EACH_SIZE,   res::IDC_START_BY_SIZE,
};
constexpr std::array kByTimeControls = {
    res::IDC_SPLIT_SECONDS_LABEL, res::IDC_SPLIT_SECONDS, res::IDC_SPLIT_SECONDS_SPIN,
    res::IDC_SECONDS_LABEL,       res::IDC_START_BY_TIME,
};
// Shared by the two multi-piece modes.
constexpr std::array kOutputFolderControls = {
    res::IDC_OUTPUT_FOLDER_LABEL,
    res::IDC_OUTPUT_FOLDER,
    res::IDC_BROWSE_FOLDER,
};

}  // namespace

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

int ParseLeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    const long long value = ReadSignedDigits(text, i);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool CMainDlg::ExchangeInteger(int id, int& member) {
    if (std::optional<int> value = ParseDialogInteger(m_pDlg->GetItemText(id))) {
        member = *value;
        return true;
    }
    CWindowReporter(m_platform.boxes, Handle()).ApplicationBox(kPromptInteger);
    m_pDlg->SetFocusItem(id);
    return false;
}

bool CMainDlg::UpdateData(bool saveAndValidate) {
    const std::pair<int, int*> times[] = {
        {res::IDC_START_HOUR, &m_nStartHour},     {res::IDC_START_MINUTE, &m_nStartMinute},
        {res::IDC_START_SECOND, &m_nStartSecond}, {res::IDC_END_HOUR, &m_nEndHour},
        {res::IDC_END_MINUTE, &m_nEndMinute},     {res::IDC_END_SECOND, &m_nEndSecond},
    };
    DialogWindow& dlg = *m_pDlg;
    if (!saveAndValidate) {
        dlg.SetItemText(res::IDC_TITLE, m_strTitle);
        for (const auto& [id, member] : times) {
            dlg.SetItemText(id, std::to_string(*member));
        }
        dlg.SetItemText(res::IDC_OUTPUT_FILE, m_strOutputFile);
        dlg.SetItemText(res::IDC_SPLIT_COUNT, std::to_string(m_nSplitCount));
        return true;
    }
    m_strTitle = dlg.GetItemText(res::IDC_TITLE);
    for (const auto& [id, member] : times) {
        if (!ExchangeInteger(id, *member)) {
            return false;
        }
    }
    m_strOutputFile = dlg.GetItemText(res::IDC_OUTPUT_FILE);
    return ExchangeInteger(res::IDC_SPLIT_COUNT, m_nSplitCount);
}

bool CMainDlg::OnInitDialog() {
    DialogWindow& dlg = *m_pDlg;
    UpdateData(false);

    if (const std::string_view about = res::LoadString(res::IDS_ABOUTBOX); !about.empty()) {
        dlg.AppendWindowMenuItem(res::IDM_ABOUTBOX, about);
    }
    dlg.SetIcon(res::IDR_MAINFRAME);

    dlg.SetRange(res::IDC_SEEK, 0, kSliderSteps, false);
    dlg.SetPos(res::IDC_SEEK, 0, true);
    dlg.SetRange(res::IDC_SPLIT_COUNT_SPIN, kUpDownMinimum, kUpDownMaximum, true);

    SettingsStore& settings = m_platform.settings;
    m_strOutputFolder =
        settings.GetProfileString("Option", "output_folder", m_app.DefaultOutputFolder());
    dlg.SetItemText(res::IDC_OUTPUT_FOLDER, m_strOutputFolder);
    m_strOutputFile =
        settings.GetProfileString("Option", "output_cut_file", m_app.DefaultOutputFile());
    dlg.SetItemText(res::IDC_OUTPUT_FILE, m_strOutputFile);

    dlg.SetRange(res::IDC_SPLIT_SECONDS_SPIN, kUpDownMinimum, kUpDownMaximum, true);
    m_nSplitSeconds = 60;
    dlg.SetItemText(res::IDC_SPLIT_SECONDS, std::to_string(m_nSplitSeconds));

    dlg.SetCheck(res::IDC_MODE_BY_SAMPLE, true);
    OnModeBySample();
    m_szSourcePath.clear();
    dlg.ShowItem(res::IDC_CLOSE_FILE, false);
    return true;
}

void CMainDlg::ShowModeControls(bool bySample, bool bySize, bool byTime) {
    DialogWindow& dlg = *m_pDlg;
    for (int id : kBySampleControls) {
        dlg.ShowItem(id, bySample);
    }
    for (int id : kBySizeControls) {
        dlg.ShowItem(id, bySize);
    }
    for (int id : kByTimeControls) {
        dlg.ShowItem(id, byTime);
    }
    for (int id : kOutputFolderControls) {
        dlg.ShowItem(id, bySize || byTime);
    }
    dlg.ShowItem(res::IDC_BROWSE_OUTPUT_FILE, bySample);
}

void CMainDlg::OnModeBySample() {
    ShowModeControls(true, false, false);
}

void CMainDlg::OnModeBySize() {
    ShowModeControls(false, true, false);
}

void CMainDlg::OnModeByTime() {
    ShowModeControls(false, false, true);
}

void CMainDlg::OnDeltaposSplitCount(NotifyHeader* header, std::intptr_t* result) {
    const auto* upDown = reinterpret_cast<const NotifyUpDown*>(header);
    UpdateEachSize(static_cast<std::int64_t>(upDown->iPos) + upDown->iDelta);
    *result = 0;
}

void CMainDlg::UpdateEachSize(std::int64_t n) {
    if (n < 1 || m_szSourcePath.empty()) {
        return;
    }
    const std::int64_t kilobytes = m_layout.nFileSize / n / 1024;
    m_pDlg->SetItemText(res::IDC_EACH_SIZE, std::to_string(kilobytes) + "KB");
}

}  // namespace korvane
