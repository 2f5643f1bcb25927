// Snapping to zero crossings: Z moves the selected marks (or the selection's ends) to the nearest
// frame within 10 ms where the sum of the channels changes sign, and the option "Snap new marks
// to zero crossings" places every new mark so. The samples are read through the window's one
// descriptor of the file; a block format (ADPCM, GSM), whose cuts lie on its blocks, and a
// format whose samples are not PCM or float are not snapped.

#include "engine/Messages.h"
#include "ui/MainDlg.h"
#include "ui/Profile.h"
#include "ui/WindowReporter.h"
#include "ui/WindowTexts.h"

namespace korvane {

namespace {

constexpr const char* kSnapBlockFormat =
    "The cuts of this WAV file's format lie on its blocks (ADPCM, GSM): they can not be snapped "
    "to zero crossings!";
constexpr const char* kSnapSamplesUnread =
    "Snapping to zero crossings reads PCM and float samples only: this WAV file's marks can not be "
    "snapped!";

}  // namespace

void CMainDlg::InitSnap() {
    m_snapNewMarks =
        m_platform.settings.GetProfileString(profile::kSection, profile::kSnapNewMarks, "0") == "1";
}

void CMainDlg::OnSnapNewMarks(bool on) {
    m_snapNewMarks = on;
    m_platform.settings.WriteProfileString(profile::kSection, profile::kSnapNewMarks,
                                           on ? "1" : "0");
}

std::optional<Snapper> CMainDlg::ZeroCrossingSnapper(bool quietly) {
    const std::shared_ptr<OpenedWav>& wav = m_source.Wav();
    if (!wav || !wav->source || m_source.NotCuttable()) {
        if (!quietly) {
            RefuseCutOfNotCuttable();
        }
        return std::nullopt;
    }
    const SnapOptions zero{SnapRule::kZeroCrossing};
    if (const Failure refusal = CheckSnappable(wav->layout, zero)) {
        if (!quietly) {
            CWindowReporter(m_platform.boxes, OwnerWindow())
                .DialogBox(refusal.code == ErrorCode::kCutsOnBlocks ? kSnapBlockFormat
                                                                    : kSnapSamplesUnread,
                           msg::kCaptionError);
        }
        return std::nullopt;
    }
    return std::optional<Snapper>(std::in_place, *wav->source, wav->layout, wav->dataEnd,
                                  wav->totalFrames, zero);
}

void CMainDlg::ShowSnapReadFailure(const Snapper& snapper) {
    CWindowReporter(m_platform.boxes, OwnerWindow())
        .ApplicationBox(msg::kCanNotReadSource, {m_source.Path(), snapper.SystemError()});
}

std::optional<std::int64_t> CMainDlg::NewMarkFrame(std::int64_t frame, std::int64_t low,
                                                   std::int64_t high) {
    if (!m_snapNewMarks) {
        return frame;
    }
    // A file whose frames can not be snapped takes its marks where they were asked for.
    std::optional<Snapper> snapper = ZeroCrossingSnapper(true);
    if (!snapper) {
        return frame;
    }
    const std::optional<std::int64_t> snapped = snapper->Snap(frame, low, high);
    if (!snapped) {
        ShowSnapReadFailure(*snapper);
    }
    return snapped;
}

void CMainDlg::OnSnapToZeroCrossing() {
    if (CutRunning()) {
        return;
    }
    if (RefuseWithoutOpenFile()) {
        return;
    }
    const bool marks = m_marks.AnySelected();
    if (!marks && !m_selection) {
        return;  // nothing to snap
    }
    std::optional<Snapper> snapper = ZeroCrossingSnapper(false);
    if (!snapper) {
        return;
    }
    const auto place = [&snapper](std::int64_t frame, std::int64_t low, std::int64_t high) {
        return snapper->Snap(frame, low, high);
    };
    if (marks) {
        if (m_marks.PlaceSelected(place) == Marks::Placed::Failed) {
            ShowSnapReadFailure(*snapper);
        }
        return;
    }
    const std::optional<std::int64_t> first = place(m_selection->first, 0, m_selection->second - 1);
    const std::optional<std::int64_t> end =
        first ? place(m_selection->second, *first + 1, m_source.TotalFrames()) : std::nullopt;
    if (!end) {
        ShowSnapReadFailure(*snapper);
        return;
    }
    SetSelection(FrameRange{*first, *end}, SelectionSource::Waveform);
}

}  // namespace korvane
