// The three Start buttons. Each makes the window's own checks, takes its fields and hands the cut
// to the engine, which reports through the window's boxes.

#include "engine/Messages.h"
#include "platform/Paths.h"
#include "res/Resources.h"
#include "ui/MainDlg.h"
#include "ui/Profile.h"
#include "ui/WindowReporter.h"

namespace korvane {

namespace {

// The text of the piece-length edit is read into a buffer of this size, terminator included.
constexpr std::size_t kSecondsTextCapacity = 32;

}  // namespace

bool CMainDlg::ShareExtentsSetting() {
    // Off unless set: sharing adds a JUNK chunk to each piece's header.
    return m_platform.settings.GetProfileString(profile::kSection, profile::kShareExtents, "0") ==
           "1";
}

FolderSource CMainDlg::OutputFolderReader() {
    // The pieces' names follow the folder's text: a folder typed without a trailing separator
    // gets one, so that the pieces land inside it.
    return [this] {
        m_strOutputFolder = m_view->Text(MainField::OutputFolder);
        return JoinPath(m_strOutputFolder, "");
    };
}

void CMainDlg::OnSplitBySample() {
    CWindowReporter reporter(m_platform.boxes, OwnerWindow(), &m_platform.events);
    if (m_strTitle.empty()) {
        reporter.DialogBox(msg::kOpenWavFirst, msg::kCaptionError);
        return;
    }
    // A field that does not parse has been prompted for and keeps its value; the cut goes on.
    UpdateData(true);

    RangeCutRequest request;
    request.sourcePath = m_szSourcePath;
    request.layout = m_layout;
    request.totalSeconds = m_nTotalSeconds;
    request.startSeconds = HmsToSeconds(m_nStartHour, m_nStartMinute, m_nStartSecond);
    request.endSeconds = HmsToSeconds(m_nEndHour, m_nEndMinute, m_nEndSecond);
    request.outputPath = m_strOutputFile;
    request.shareExtents = ShareExtentsSetting();
    RunRangeCut(request, reporter);
}

void CMainDlg::OnSplitBySize() {
    if (m_strTitle.empty()) {
        return;
    }
    UpdateData(true);

    CWindowReporter reporter(m_platform.boxes, OwnerWindow(), &m_platform.events);
    EqualPartsRequest request;
    request.sourcePath = m_szSourcePath;
    request.layout = m_layout;
    request.count = m_nSplitCount;
    request.outputFolder = OutputFolderReader();
    request.shareExtents = ShareExtentsSetting();
    RunEqualPartsSplit(request, reporter);
}

void CMainDlg::OnSplitByTime() {
    if (m_nTotalSeconds == 0 || m_szSourcePath.empty()) {
        return;
    }
    const std::string text = m_view->Text(MainField::SplitSeconds);
    m_nSplitSeconds =
        ParseLeadingInteger(std::string_view(text).substr(0, kSecondsTextCapacity - 1));

    CWindowReporter reporter(m_platform.boxes, OwnerWindow(), &m_platform.events);
    FixedLengthRequest request;
    request.sourcePath = m_szSourcePath;
    request.layout = m_layout;
    request.totalSeconds = m_nTotalSeconds;
    request.pieceSeconds = m_nSplitSeconds;
    request.outputFolder = OutputFolderReader();
    request.shareExtents = ShareExtentsSetting();
    RunFixedLengthSplit(request, reporter);
}

}  // namespace korvane
