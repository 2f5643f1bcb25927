/*
 * Keeps the marks of one file as a list sorted by frame, one mark to a frame, with a parallel list
 * of selection flags. An edit takes a snapshot, changes both lists and hands the snapshot to
 * Commit, which makes it one undo step and tells the listeners. A drag changes the list live and
 * commits once, when it ends. Selecting tells the listeners but is no undo step. IndexOf searches
 * by halves, so an edit that can upset the order must restore it before the next lookup.
 */
#include "ui/Marks.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace korvane {

void Marks::Reset(std::int64_t totalFrames) {
    m_total = std::max<std::int64_t>(totalFrames, 0);
    m_marks.clear();
    m_selected.clear();
    m_undo.clear();
    m_redo.clear();
    m_dragging = false;
    Changed();
}

// Marks are limited before they are normalised, because limiting can put several on one frame.
// With a total of 1000, marks at 1200 and 1500 both go to 1000 and only the first given stays. The
// history is dropped, so this can not be undone.
void Marks::Reset(std::int64_t totalFrames, std::vector<Mark> marks) {
    m_total = std::max<std::int64_t>(totalFrames, 0);
    m_marks = std::move(marks);
    for (Mark& mark : m_marks) {
        mark = Limited(std::move(mark));
    }
    m_selected.assign(m_marks.size(), false);
    Normalise();
    m_undo.clear();
    m_redo.clear();
    m_dragging = false;
    Changed();
}

int Marks::IndexOf(std::int64_t frame) const {
    const auto it = std::lower_bound(m_marks.begin(), m_marks.end(), frame,
                                     [](const Mark& m, std::int64_t f) { return m.frame < f; });
    return it != m_marks.end() && it->frame == frame ? static_cast<int>(it - m_marks.begin()) : -1;
}

bool Marks::IsSelected(std::size_t index) const {
    return index < m_selected.size() && m_selected[index];
}

bool Marks::AnySelected() const {
    return std::find(m_selected.begin(), m_selected.end(), true) != m_selected.end();
}

std::vector<std::size_t> Marks::SelectedIndices() const {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < m_selected.size(); ++i) {
        if (m_selected[i]) {
            indices.push_back(i);
        }
    }
    return indices;
}

// Indices past the end are ignored, and an unchanged selection does not call the listeners.
void Marks::Select(const std::vector<std::size_t>& indices) {
    std::vector<bool> selected(m_marks.size(), false);
    for (const std::size_t i : indices) {
        if (i < selected.size()) {
            selected[i] = true;
        }
    }
    if (selected != m_selected) {
        m_selected = std::move(selected);
        Changed();
    }
}

void Marks::SelectOnly(std::size_t index) {
    Select({index});
}

void Marks::ClearSelection() {
    Select({});
}

std::int64_t Marks::Limit(std::int64_t frame) const {
    return std::clamp<std::int64_t>(frame, 0, m_total);
}

// A region that limiting leaves without length becomes a plain mark. With a total of 1000, 900 to
// 1500 becomes 900 to 1000, but 1000 to 1500 becomes a mark at 1000 with no end.
Mark Marks::Limited(Mark mark) const {
    mark.frame = Limit(mark.frame);
    if (mark.end) {
        mark.end = Limit(*mark.end);
        if (*mark.end <= mark.frame) {
            mark.end.reset();
        }
    }
    return mark;
}

// Sorts indices rather than marks, so that each flag follows its mark. The sort is stable: of
// marks on the same frame the one earlier in the list stays, and the others go with their labels
// and flags.
void Marks::Normalise() {
    std::vector<std::size_t> order(m_marks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_marks[a].frame < m_marks[b].frame;
    });
    std::vector<Mark> marks;
    std::vector<bool> selected;
    for (const std::size_t i : order) {
        if (!marks.empty() && marks.back().frame == m_marks[i].frame) {
            continue;
        }
        marks.push_back(std::move(m_marks[i]));
        selected.push_back(i < m_selected.size() && m_selected[i]);
    }
    m_marks = std::move(marks);
    m_selected = std::move(selected);
}

// Takes the state from before the edit. The redo states followed from a list that is now replaced,
// so they are dropped.
void Marks::Commit(State before) {
    m_undo.push_back(std::move(before));
    m_redo.clear();
    Changed();
}

// Does not call the listeners: Undo and Redo do so themselves, while AddBatch and ReplaceAll use
// this to back out unnoticed.
void Marks::Restore(State state) {
    m_marks = std::move(state.marks);
    m_selected = std::move(state.selected);
    m_selected.resize(m_marks.size(), false);
}

bool Marks::Add(std::int64_t frame, std::string label) {
    frame = Limit(frame);
    if (IndexOf(frame) >= 0) {
        return false;
    }
    State before = Snapshot();
    m_marks.push_back(Mark{frame, std::move(label)});
    // The new mark is last for the moment, so its flag goes last too; Normalise then moves both
    // into place.
    m_selected.assign(m_marks.size() - 1, false);
    m_selected.push_back(true);
    Normalise();
    Commit(std::move(before));
    return true;
}

bool Marks::AddRegion(std::int64_t first, std::int64_t end, std::string label) {
    first = Limit(first);
    end = Limit(end);
    // Only the start must be free: regions may overlap, and marks may lie within them.
    if (end <= first || IndexOf(first) >= 0) {
        return false;
    }
    State before = Snapshot();
    m_marks.push_back(Mark{first, std::move(label), end});
    m_selected.assign(m_marks.size() - 1, false);
    m_selected.push_back(true);
    Normalise();
    Commit(std::move(before));
    return true;
}

bool Marks::RemoveSelected() {
    if (!AnySelected()) {
        return false;
    }
    State before = Snapshot();
    std::vector<Mark> kept;
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        if (!m_selected[i]) {
            kept.push_back(std::move(m_marks[i]));
        }
    }
    m_marks = std::move(kept);
    m_selected.assign(m_marks.size(), false);
    Commit(std::move(before));
    return true;
}

// The selected marks move by one common step, shortened to fit the data. With a total of 1000, a
// mark at 30 and a region from 900 to 980, a step of 50 becomes 20 and a step of -50 becomes -30.
bool Marks::NudgeSelected(std::int64_t delta) {
    const std::vector<std::size_t> chosen = SelectedIndices();
    if (chosen.empty()) {
        return false;
    }
    // Sorted: the first selected limits a step down; the latest end a step up.
    const std::int64_t low = m_marks[chosen.front()].frame;
    // A region can reach past the marks after it, so the last selected mark need not have the
    // latest end.
    std::int64_t high = 0;
    for (const std::size_t i : chosen) {
        high = std::max(high, m_marks[i].end.value_or(m_marks[i].frame));
    }
    delta = std::clamp(delta, -low, m_total - high);
    if (delta == 0) {
        return false;
    }
    for (const std::size_t i : chosen) {
        const int at = IndexOf(m_marks[i].frame + delta);
        // Landing on a selected mark is no clash, since that one moves as well. The whole nudge is
        // refused before anything has changed.
        if (at >= 0 && !m_selected[static_cast<std::size_t>(at)]) {
            return false;
        }
    }
    State before = Snapshot();
    for (const std::size_t i : chosen) {
        m_marks[i].frame += delta;
        if (m_marks[i].end) {
            *m_marks[i].end += delta;
        }
    }
    Normalise();
    Commit(std::move(before));
    return true;
}

// Works on a copy, so a failure halfway leaves the marks and the history as they were. The result
// is not normalised: the order holds because place is expected to answer within the limits it is
// given.
Marks::Placed Marks::PlaceSelected(const Placer& place) {
    std::vector<Mark> placed = m_marks;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!m_selected[i]) {
            continue;
        }
        // After the mark before (where it went), before the mark after (where it still is).
        const std::int64_t low = i == 0 ? 0 : placed[i - 1].frame + 1;
        // With marks at 100, 200 and 300 and the middle one selected, the limits are 101 and 299.
        std::int64_t high = i + 1 < placed.size() ? placed[i + 1].frame - 1 : m_total;
        if (placed[i].end) {
            high = std::min(high, m_total - 1);  // room for the region's end
        }
        const std::optional<std::int64_t> start = place(placed[i].frame, low, high);
        if (!start) {
            return Placed::Failed;
        }
        placed[i].frame = *start;
        if (placed[i].end) {
            // The start may have passed the old end. If a region from 500 to 510 now starts at
            // 520, its end is sought from 521.
            const std::int64_t end = std::max(*placed[i].end, *start + 1);
            const std::optional<std::int64_t> moved = place(end, *start + 1, m_total);
            if (!moved) {
                return Placed::Failed;
            }
            placed[i].end = *moved;
        }
    }
    if (placed == m_marks) {
        return Placed::Unchanged;
    }
    State before = Snapshot();
    m_marks = std::move(placed);
    Commit(std::move(before));
    return Placed::Moved;
}

bool Marks::SetLabel(std::size_t index, std::string label) {
    if (index >= m_marks.size() || m_marks[index].label == label) {
        return false;
    }
    State before = Snapshot();
    m_marks[index].label = std::move(label);
    Commit(std::move(before));
    return true;
}

// Adds the batch as one undo step and selects just the marks it added. Where a mark already
// stands, it stays as it is, except that a blank label takes the given one.
bool Marks::AddBatch(const std::vector<Mark>& batch) {
    State before = Snapshot();
    bool changed = false;
    m_selected.assign(m_marks.size(), false);
    for (const Mark& given : batch) {
        const Mark mark = Limited(given);
        const std::int64_t frame = mark.frame;
        const int at = IndexOf(frame);
        if (at >= 0) {
            Mark& kept = m_marks[static_cast<std::size_t>(at)];
            if (kept.label.empty() && !mark.label.empty()) {
                kept.label = mark.label;
                changed = true;
            }
            continue;
        }
        const auto it = std::lower_bound(m_marks.begin(), m_marks.end(), frame,
                                         [](const Mark& m, std::int64_t f) { return m.frame < f; });
        // Taken before the insertion, which invalidates the iterator; the flag must go in at the
        // same index.
        const auto index = it - m_marks.begin();
        m_marks.insert(it, mark);
        m_selected.insert(m_selected.begin() + index, true);
        changed = true;
    }
    // Brings back the selection cleared above.
    if (!changed) {
        Restore(std::move(before));
        return false;
    }
    Commit(std::move(before));
    return true;
}

bool Marks::ReplaceAll(std::vector<Mark> batch) {
    State before = Snapshot();
    m_marks.clear();
    m_selected.clear();
    for (Mark& mark : batch) {
        m_marks.push_back(Limited(std::move(mark)));
    }
    m_selected.assign(m_marks.size(), false);
    Normalise();
    // Compared after limiting and sorting, so a batch that comes to the same marks makes no undo
    // step and keeps the selection.
    if (m_marks == before.marks) {
        Restore(std::move(before));
        return false;
    }
    Commit(std::move(before));
    return true;
}

void Marks::BeginDrag(std::size_t index, MarkEdge edge) {
    if (index >= m_marks.size()) {
        return;
    }
    SelectOnly(index);
    // Taken after the selection, so undoing the drag leaves this mark selected.
    m_dragBefore = Snapshot();
    m_dragging = true;
    m_dragEdge = m_marks[index].IsRegion() ? edge : MarkEdge::Start;
    m_dragFrame = m_marks[index].frame;
}

// Found by frame, because the mark's index changes when it is dragged past another.
int Marks::DraggedIndex() const {
    return m_dragging ? IndexOf(m_dragFrame) : -1;
}

void Marks::DragTo(std::int64_t frame) {
    const int index = DraggedIndex();
    if (index < 0) {
        return;
    }
    Mark& mark = m_marks[static_cast<std::size_t>(index)];
    if (m_dragEdge == MarkEdge::End) {
        const std::int64_t end = std::clamp<std::int64_t>(frame, mark.frame + 1, m_total);
        if (end != mark.end) {
            mark.end = end;
            Changed();
        }
        return;
    }
    frame = Limit(frame);
    if (mark.end) {
        frame = std::min(frame, *mark.end - 1);
    }
    // A frame held by another mark is skipped, not merged. With marks at 100 and 101, dragging the
    // first to 101 does nothing, and going on to 105 takes it past.
    if (frame == m_dragFrame || IndexOf(frame) >= 0) {
        return;
    }
    mark.frame = frame;
    // Set before the listeners run, so that DraggedIndex finds the mark at its new frame.
    m_dragFrame = frame;
    Normalise();
    Changed();
}

void Marks::EndDrag() {
    if (!m_dragging) {
        return;
    }
    // Cleared before Commit, whose listeners would otherwise still see a drag. A mark brought back
    // to where it began makes no undo step.
    m_dragging = false;
    if (m_marks != m_dragBefore.marks) {
        Commit(std::move(m_dragBefore));
    }
    m_dragBefore = {};
}

bool Marks::Undo() {
    // Refused during a drag, whose snapshot belongs to the present list.
    if (m_undo.empty() || m_dragging) {
        return false;
    }
    m_redo.push_back(Snapshot());
    Restore(std::move(m_undo.back()));
    m_undo.pop_back();
    Changed();
    return true;
}

bool Marks::Redo() {
    if (m_redo.empty() || m_dragging) {
        return false;
    }
    // Pushed directly, since Commit would clear the redo steps still to come.
    m_undo.push_back(Snapshot());
    Restore(std::move(m_redo.back()));
    m_redo.pop_back();
    Changed();
    return true;
}

int Marks::Subscribe(Listener listener) {
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void Marks::Unsubscribe(int id) {
    m_listeners.erase(id);
}

void Marks::Changed() const {
    // A copy: a listener may subscribe or unsubscribe.
    const auto listeners = m_listeners;
    // A listener removed during this round is still called in it; one added waits for the next
    // change.
    for (const auto& [id, listener] : listeners) {
        listener();
    }
}

std::string MarksRefusalText(const Failure& failure) {
    if (failure.line <= 0) {
        return FailureText(failure);
    }
    return "mark " + std::to_string(failure.line) + ": " + failure.detail;
}

}  // namespace korvane
