// The waveform's zoom commands, the names of its lanes and the scan's progress in the status bar.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Channels.h"
#include "engine/PieceMetadata.h"
#include "ixml/Ixml.h"
#include "ui/MainDlg.h"

namespace korvane {

namespace {

constexpr unsigned kScanStatusPeriodMs = 100;
constexpr const char* kScanning = "Scanning the waveform: ";

// The speakers of a plain (not extensible) format: mono, or left and right.
constexpr std::uint32_t kPlainStereoMask = 0x3;

}  // namespace

void CMainDlg::OnZoomIn() {
    if (m_waveform) {
        m_waveform->ZoomBy(1);
    }
}

void CMainDlg::OnZoomOut() {
    if (m_waveform) {
        m_waveform->ZoomBy(-1);
    }
}

void CMainDlg::OnZoomFit() {
    if (m_waveform) {
        m_waveform->ZoomToFit();
    }
}

void CMainDlg::OnZoomToSelection() {
    if (m_waveform && m_selection) {
        m_waveform->ZoomToFrames(m_selection->first, m_selection->second);
    }
}

// The names come from two sources in turn. Track names in the file's iXML chunk win, and a name
// left blank is filled from the speaker mask. If the metadata can not be read, or no file is open,
// the mask starts at 0 and the names start blank.
std::vector<std::string> CMainDlg::ChannelNames() const {
    const WavLayout& layout = m_source.Layout();
    std::vector<std::string> names(layout.nChannels);
    const std::shared_ptr<OpenedWav>& wav = m_source.Wav();
    SourceMetadata metadata;
    std::uint32_t mask = 0;
    if (wav && wav->source && ReadSourceMetadata(*wav->source, layout, metadata)) {
        if (const std::vector<char> ixml = IxmlChunkOf(metadata); !ixml.empty()) {
            names = IxmlTrackNames(ixml, layout.nChannels);
        }
        mask = ReadChannelSource(metadata).mask;
    }
    // Two channels without a mask are taken as left and right. One channel keeps mask 0, which is
    // what makes it "Mono" below.
    if (mask == 0 && layout.nChannels == 2) {
        mask = kPlainStereoMask;
    }
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (names[c].empty()) {
            names[c] =
                names.size() == 1 && mask == 0 ? "Mono" : SpeakerName(mask, static_cast<int>(c));
        }
    }
    return names;
}

// The earlier timer is stopped first, so that two never run at once. The first percentage is shown
// here because the timer's own comes a period later.
void CMainDlg::StartScanStatus() {
    EndScanStatus();
    if (!m_summary) {
        return;
    }
    ShowScanStatus();
    std::weak_ptr<CMainDlg*> weak = m_self;
    m_scanTimer = m_platform.events.StartTimer(kScanStatusPeriodMs, [weak] {
        if (auto self = weak.lock()) {
            (*self)->ShowScanStatus();
        }
    });
}

void CMainDlg::ShowScanStatus() {
    if (!m_summary || !m_summary->Running()) {
        EndScanStatus();
        return;
    }
    // At least 1, so that a total of 0 does not divide by zero. The percentage is rounded down:
    // 999 of 1000 frames shows 99%.
    const std::int64_t total = std::max<std::int64_t>(m_summary->TotalFrames(), 1);
    const std::int64_t percent = m_summary->FramesDone() * 100 / total;
    m_view->SetStatus(StatusField::Scan, kScanning + std::to_string(percent) + "%");
}

// Also reached from the timer's own tick, when ShowScanStatus finds the scan over.
void CMainDlg::EndScanStatus() {
    m_platform.events.StopTimer(m_scanTimer);
    m_scanTimer = 0;
    if (m_view) {
        m_view->SetStatus(StatusField::Scan, "");
    }
}

}  // namespace korvane
