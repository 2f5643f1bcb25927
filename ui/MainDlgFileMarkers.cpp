// The markers kept inside the open WAV file: shown as marks and regions when it opens (the user
// chooses when marks were kept for it too), and saved back into it in place or into a copy of it
// on the user's word.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "engine/MarkerWriter.h"
#include "engine/Paths.h"
#include "engine/WavMarkers.h"
#include "ui/MainDlg.h"
#include "ui/WindowReporter.h"
#include "ui/WindowTexts.h"

namespace korvane {

namespace {

constexpr const char* kWhichMarks =
    "The WAV file holds markers of its own, and marks were kept for it. Show the markers of the "
    "file? (No shows the kept marks.)";
constexpr const char* kCaptionMarks = "Korvane";
constexpr const char* kCopyTitle = "Save marks into a copy";
constexpr const char* kCopyFilterName = "WAV File(*.wav)";
constexpr const char* kCopyFilterPattern = "*.wav";

std::vector<Mark> MarksOf(const std::vector<WavMarker>& markers) {
    std::vector<Mark> marks;
    marks.reserve(markers.size());
    for (const WavMarker& marker : markers) {
        marks.emplace_back(
            marker.firstFrame, marker.label,
            marker.IsRegion() ? std::optional<std::int64_t>(marker.endFrame) : std::nullopt);
    }
    return marks;
}

}  // namespace

void CMainDlg::TakeFileMarkers() {
    m_fileMarkerNotes.clear();
    const std::shared_ptr<OpenedWav> wav = m_source.Wav();
    WavMarkers markers;
    if (wav == nullptr || !wav->source ||
        !ReadWavMarkers(*wav->source, wav->layout, wav->dataEnd, markers) ||
        markers.markers.empty()) {
        return;
    }
    for (const WavMarker& marker : markers.markers) {
        if (!marker.note.empty()) {
            m_fileMarkerNotes.emplace(marker.firstFrame, marker.note);
        }
    }
    const std::vector<Mark> fromFile = MarksOf(markers.markers);
    if (m_marks.Count() > 0) {
        const std::vector<Mark>& kept = m_marks.List();
        const bool same =
            std::equal(kept.begin(), kept.end(), fromFile.begin(), fromFile.end(),
                       [](const Mark& a, const Mark& b) {
                           return a.frame == b.frame && a.end == b.end && a.label == b.label;
                       });
        if (same || !CWindowReporter(m_platform.boxes, OwnerWindow())
                         .AskYesNo(kWhichMarks, kCaptionMarks)) {
            return;
        }
    }
    m_marks.Reset(m_source.TotalFrames(), fromFile);
}

bool CMainDlg::RefuseMarkerSave() {
    if (RefuseWithoutOpenFile()) {
        return true;
    }
    return RefuseCutOfNotCuttable();  // its bytes are not a WAV's: no marker is written into them
}

std::vector<WavMarker> CMainDlg::MarkersToSave() const {
    std::vector<WavMarker> markers;
    for (const Mark& mark : m_marks.List()) {
        const auto note = m_fileMarkerNotes.find(mark.frame);
        markers.push_back({mark.frame, mark.end.value_or(mark.frame), mark.label,
                           note != m_fileMarkerNotes.end() ? note->second : std::string()});
    }
    return markers;
}

void CMainDlg::OnSaveMarksIntoFile() {
    if (RefuseMarkerSave()) {
        return;
    }
    if (const Failure failure = WriteMarkersInPlace(m_source.Path(), MarkersToSave())) {
        CWindowReporter(m_platform.boxes, OwnerWindow())
            .ApplicationBox(FailureText(failure), {failure.path, failure.systemError});
        return;
    }
    // Writing the markers changed the file's size and modification time: the kept marks follow
    // its new identity, or the next open would find them kept for a file changed since.
    KeepMarksOfFile();
    ShowMarksWritten("saved into", m_source.Path());
}

void CMainDlg::OnSaveMarksIntoCopy() {
    if (RefuseMarkerSave()) {
        return;
    }
    FileChooserRequest request =
        ChooserInSourceFolder(kCopyTitle, kCopyFilterName, kCopyFilterPattern);
    request.initialName = kCopyFilterPattern;
    const std::optional<ChosenFile> chosen = m_platform.choosers.ChooseFileToSave(request);
    if (!chosen) {
        return;
    }
    // The engine refuses a copy that exists already, the source itself among them.
    const std::string copy = WithExtensionIfNone(chosen->path, ".wav");
    if (const Failure failure = WriteMarkersToCopy(m_source.Path(), copy, MarkersToSave())) {
        CWindowReporter(m_platform.boxes, OwnerWindow())
            .ApplicationBox(FailureText(failure), {failure.path, failure.systemError});
        return;
    }
    ShowMarksWritten("saved into the copy", copy);
}

}  // namespace korvane
