/*
 * Shows an operation's messages, wait cursor and progress box through Boxes. WritingPiece and
 * Progress store the latest text and percentage, which a progress box takes over when Progress or
 * StopRequested opens it. The wait cursor and the progress box exclude each other: opening the box
 * hides the cursor, and closing it restores the cursor if still wanted.
 */
#include "ui/WindowReporter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Paths.h"

namespace korvane {

namespace {

// Cuts shorter than this finish behind the wait cursor alone.
constexpr std::uint64_t kProgressAfterMs = 500;

// The box's text: the message, then the file it is about and the system's reason on a second
// line where there are any ("FILE (REASON)", as korvane-split words them).
std::string BoxText(std::string_view text, const BoxSubject& about) {
    std::string shown(text);
    if (about.path.empty() && about.systemError == 0) {
        return shown;
    }
    shown += '\n';
    shown += about.path;
    if (about.systemError != 0) {
        shown += about.path.empty() ? "(" : " (";
        shown += std::strerror(about.systemError);
        shown += ')';
    }
    return shown;
}

}  // namespace

CWindowReporter::CWindowReporter(Boxes& boxes, const Window* owner, const EventLoop* clock)
    : m_boxes(boxes), m_owner(owner), m_clock(clock) {
    // Elapsed time counts from construction; with a null clock no progress box opens.
    if (m_clock != nullptr) {
        m_startMs = m_clock->NowMs();
    }
}

CWindowReporter::~CWindowReporter() {
    // Closing may show the wait cursor again, so hiding it has to come second.
    CloseProgress();
    ShowWaitCursor(false);
}

void CWindowReporter::ShowDialogBox(std::string_view text, std::string_view caption,
                                    const BoxSubject& about) {
    CloseProgress();
    m_boxes.ShowBox(m_owner, BoxText(text, about), caption, BoxButtons::Ok, BoxIcon::None);
}

void CWindowReporter::ShowApplicationBox(std::string_view text, const BoxSubject& about) {
    CloseProgress();
    m_boxes.ShowBox(m_owner, BoxText(text, about), m_boxes.ApplicationName(), BoxButtons::Ok,
                    BoxIcon::Exclamation);
}

// Unlike the other two boxes, this one leaves an open progress box in place. Any result but Yes
// counts as no.
bool CWindowReporter::AskYesNo(std::string_view text, std::string_view caption) {
    return m_boxes.ShowBox(nullptr, text, caption, BoxButtons::YesNo, BoxIcon::Warning) ==
           BoxResult::Yes;
}

void CWindowReporter::BeginWaitCursor() {
    m_waitCursorWanted = true;
    ShowWaitCursor(m_progress == nullptr);
}

void CWindowReporter::EndWaitCursor() {
    m_waitCursorWanted = false;
    ShowWaitCursor(false);
}

void CWindowReporter::ShowWaitCursor(bool show) {
    // Acting only on a change keeps begin and end calls paired however often a state is requested.
    if (show != m_waitCursorShown) {
        m_waitCursorShown = show;
        show ? m_boxes.BeginWaitCursor() : m_boxes.EndWaitCursor();
    }
}

void CWindowReporter::WritingPiece(std::string_view outputPath, int number, int count) {
    char text[64];
    (void)std::snprintf(text, sizeof text, "Writing piece %d of %d: ", number, count);
    m_pieceText = std::string(text) + FileNameOf(outputPath);
    if (m_progress) {
        m_progress->Update(m_pieceText, m_percent);
    }
}

void CWindowReporter::Progress(std::int64_t done, std::int64_t total) {
    // Multiplying first keeps the fraction: 1 of 3 gives 33, where dividing first would give 0.
    m_percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    OpenProgressWhenLong();
    if (m_progress) {
        m_progress->Update(m_pieceText, m_percent);
    }
}

bool CWindowReporter::StopRequested() {
    // Checking the time here too lets the box open between Progress calls.
    OpenProgressWhenLong();
    return m_progress && m_progress->CancelPressed();
}

void CWindowReporter::OpenProgressWhenLong() {
    if (m_progress || m_clock == nullptr || m_clock->NowMs() - m_startMs < kProgressAfterMs) {
        return;
    }
    // The box tells that the window is busy; a wait cursor over it would hide its Cancel button.
    ShowWaitCursor(false);
    m_progress = m_boxes.OpenProgressBox(m_owner, m_boxes.ApplicationName());
    m_progress->Update(m_pieceText, m_percent);
}

// The start time stays as it was, so the next Progress or StopRequested after the threshold opens
// a new box.
void CWindowReporter::CloseProgress() {
    if (m_progress) {
        m_progress.reset();
        ShowWaitCursor(m_waitCursorWanted);
    }
}

}  // namespace korvane
