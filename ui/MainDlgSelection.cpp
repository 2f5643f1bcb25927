// The selection of the open file, in exact sample frames: what the By sample Start cuts. Dragging
// on the waveform, "Start Time" / "End Time", the selection bar and the seed's six time fields all
// set it; the shading (in By sample only), the bar and the fields always show it. The fields hold
// whole seconds, rounded down: typed, they select exactly those seconds, and an end at or past
// the last whole second reaches the end of the data.

#include <algorithm>

#include "engine/PieceSplits.h"
#include "engine/PlanBuilders.h"
#include "engine/Times.h"
#include "ui/Clock.h"
#include "ui/MainDlg.h"

namespace korvane {

namespace {

constexpr MainField kTimeFields[] = {MainField::StartHour,   MainField::StartMinute,
                                     MainField::StartSecond, MainField::EndHour,
                                     MainField::EndMinute,   MainField::EndSecond};

}  // namespace

void CMainDlg::InitSelection() {
    m_selectionBar = std::make_unique<SelectionBar>(
        m_view->Waveform().SelectionBar(),
        [this](FrameRange range) { SetSelection(range, SelectionSource::Bar); });
}

void CMainDlg::ResetSelection() {
    m_selection.reset();
    if (m_selectionBar) {
        m_selectionBar->Open(m_source.TotalFrames(), m_source.SampleRate());
    }
    WriteSelectionFields();
    ShowSelection();
}

void CMainDlg::SetSelection(std::optional<FrameRange> range, SelectionSource source) {
    const std::int64_t total = m_source.TotalFrames();
    if (total == 0) {
        // A format whose frames are not counted has no selection: its fields are the seed's.
        m_selection.reset();
        ShowSelection();
        return;
    }
    if (range) {
        range->first = std::clamp<std::int64_t>(range->first, 0, total);
        range->second = std::clamp<std::int64_t>(range->second, 0, total);
        if (range->second <= range->first) {
            range.reset();
        }
    }
    m_selection = range;
    if (source != SelectionSource::Fields) {
        WriteSelectionFields();
    }
    ShowSelection();
}

void CMainDlg::ShowSelection() {
    if (m_waveform) {
        const auto shaded = m_mode == SplitMode::BySample ? m_selection : std::nullopt;
        if (shaded != m_waveform->Span()) {
            m_waveform->SetSpan(shaded);
        }
    }
    if (m_selectionBar) {
        m_selectionBar->Show(m_selection);
    }
}

std::pair<std::int64_t, std::int64_t> CMainDlg::SelectionSeconds() const {
    const std::int64_t rate = m_source.SampleRate();
    if (!m_selection || rate == 0) {
        return {0, 0};
    }
    return {m_selection->first / rate, m_selection->second / rate};
}

void CMainDlg::WriteSelectionFields() {
    const auto [start, end] = SelectionSeconds();
    const Clock a = ClockOfSeconds(start);
    const Clock b = ClockOfSeconds(end);
    const int values[] = {a.hours, a.minutes, a.seconds, b.hours, b.minutes, b.seconds};
    int* members[] = {&m_nStartHour, &m_nStartMinute, &m_nStartSecond,
                      &m_nEndHour,   &m_nEndMinute,   &m_nEndSecond};
    for (std::size_t i = 0; i < std::size(kTimeFields); ++i) {
        *members[i] = values[i];
        m_view->SetText(kTimeFields[i], std::to_string(values[i]));
    }
}

std::optional<std::pair<std::int64_t, std::int64_t>> CMainDlg::TypedSeconds() const {
    std::int64_t values[6] = {};
    for (std::size_t i = 0; i < std::size(kTimeFields); ++i) {
        const std::optional<int> value = ParseDialogInteger(m_view->Text(kTimeFields[i]));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    return std::make_pair(HmsToSeconds(values[0], values[1], values[2]),
                          HmsToSeconds(values[3], values[4], values[5]));
}

std::optional<FrameRange> CMainDlg::SelectionOfSeconds(std::int64_t start, std::int64_t end) const {
    const std::int64_t rate = m_source.SampleRate();
    const std::int64_t total = m_source.TotalFrames();
    if (start < 0 || end <= start || rate == 0) {
        return std::nullopt;
    }
    // The shown length rounds down: an end at or past it is the end of the data.
    const std::int64_t endFrame = end >= m_source.TotalSeconds() ? total : end * rate;
    return FrameRange{std::min(start * rate, total), endFrame};
}

void CMainDlg::FollowTimeFields() {
    if (m_source.TotalFrames() == 0) {
        return;
    }
    const auto typed = TypedSeconds();
    if (typed && *typed != SelectionSeconds()) {
        SetSelection(SelectionOfSeconds(typed->first, typed->second), SelectionSource::Fields);
    }
}

void CMainDlg::OnWaveSpan(std::int64_t first, std::int64_t end) {
    if (CutRunning()) {
        return;
    }
    SetSelection(FrameRange{first, end}, SelectionSource::Waveform);
}

std::int64_t CMainDlg::PlayFrame() const {
    if (!m_pPlayer) {
        return 0;
    }
    // The frame the waveform last sought, else the nearest frame to the position.
    const std::int64_t position = std::max<std::int64_t>(m_pPlayer->GetCurrentPos(), 0);
    if (position == m_soughtPos) {
        return m_soughtFrame;
    }
    return std::min(m_source.TotalFrames(), HundredNsToFrame(position, m_source.SampleRate()));
}

void CMainDlg::SelectFromPlayPosition(bool start) {
    if (!m_pPlayer || m_source.TotalFrames() == 0) {
        return;
    }
    const std::int64_t frame = PlayFrame();
    FrameRange range = m_selection.value_or(FrameRange{0, m_source.TotalFrames()});
    (start ? range.first : range.second) = frame;
    if (range.second <= range.first) {
        // The other end gives way: to the end of the data, or to its start.
        (start ? range.second : range.first) = start ? m_source.TotalFrames() : 0;
    }
    SetSelection(range, SelectionSource::PlayPosition);
}

PlanBuilder CMainDlg::BySamplePlan() {
    // The fields were typed since the selection was shown: they are the selection, with the
    // seed's checks of whole seconds.
    const auto typed = std::make_pair(HmsToSeconds(m_nStartHour, m_nStartMinute, m_nStartSecond),
                                      HmsToSeconds(m_nEndHour, m_nEndMinute, m_nEndSecond));
    if (typed != SelectionSeconds() || !m_selection) {
        const std::optional<FrameRange> range = SelectionOfSeconds(typed.first, typed.second);
        SetSelection(range, SelectionSource::Fields);
        return [total = m_source.TotalSeconds(), typed, range,
                output = m_strOutputFile](const OpenedWav& wav) {
            BuiltPlan checked = BuildRangePlan(wav, total, typed.first, typed.second, output);
            // A format whose frames are not counted is cut by its bytes, as the seed cut it.
            if (checked.failure || !range || wav.totalFrames == 0) {
                return checked;
            }
            return BuildRangePlanFrames(wav, range->first, range->second, output);
        };
    }
    return [range = *m_selection, output = m_strOutputFile](const OpenedWav& wav) {
        return BuildRangePlanFrames(wav, range.first, range.second, output);
    };
}

}  // namespace korvane
