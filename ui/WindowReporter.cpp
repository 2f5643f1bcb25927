#include "ui/WindowReporter.h"

namespace korvane {

void CWindowReporter::ShowDialogBox(std::string_view text, std::string_view caption,
                                    const BoxSubject& /*about*/) {
    m_boxes.ShowBox(m_owner, text, caption, BoxButtons::Ok, BoxIcon::None);
}

void CWindowReporter::ShowApplicationBox(std::string_view text, const BoxSubject& /*about*/) {
    m_boxes.ShowBox(m_owner, text, m_boxes.ApplicationName(), BoxButtons::Ok, BoxIcon::Exclamation);
}

bool CWindowReporter::AskYesNo(std::string_view text, std::string_view caption) {
    return m_boxes.ShowBox(kNoWindow, text, caption, BoxButtons::YesNo, BoxIcon::Warning) ==
           BoxResult::Yes;
}

void CWindowReporter::BeginWaitCursor() {
    m_boxes.BeginWaitCursor();
}

void CWindowReporter::EndWaitCursor() {
    m_boxes.EndWaitCursor();
}

}  // namespace korvane
