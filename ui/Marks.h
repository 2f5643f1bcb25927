#pragma once

// The marks of the open file: exact sample frames with optional labels, kept sorted with no two on
// the same frame, a selection, and undo and redo of every change to the marks themselves. A mark
// with an end is a region: it starts at its frame and ends (one past its last frame) after it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Failure.h"
#include "engine/Plan.h"

namespace korvane {

// Which end of a mark a drag moves: a point has only its start.
enum class MarkEdge { Start, End };

class Marks {
  public:
    using Listener = std::function<void()>;

    // Forgets every mark and the history; marks lie in [0, totalFrames] from now on. For a file
    // that opens (and 0 when it closes).
    void Reset(std::int64_t totalFrames);
    // The same, then holds marks (kept within the range) without an undo step: a file's marks
    // taken back up.
    void Reset(std::int64_t totalFrames, std::vector<Mark> marks);
    std::int64_t TotalFrames() const { return m_total; }

    // Sorted by frame, frames rising strictly: what a cut by marks takes.
    const std::vector<Mark>& List() const { return m_marks; }
    std::size_t Count() const { return m_marks.size(); }
    // The index of the mark at frame, or -1.
    int IndexOf(std::int64_t frame) const;

    // Selection (no undo step of its own; undo and redo give back the selection of their step).
    const std::vector<bool>& Selection() const { return m_selected; }
    bool IsSelected(std::size_t index) const;
    bool AnySelected() const;
    std::vector<std::size_t> SelectedIndices() const;
    void Select(const std::vector<std::size_t>& indices);  // exactly these; others dropped
    void SelectOnly(std::size_t index);
    void ClearSelection();

    // Changes; each that changes something is one undo step and tells the listeners. A frame is
    // limited to [0, total frames].
    // Adds a mark and selects it alone; false (nothing changes) when one is already there.
    bool Add(std::int64_t frame, std::string label = {});
    // Adds the region [first, end) and selects it alone; false (nothing changes) when it is
    // empty once limited to the range, or a mark starts at first already.
    bool AddRegion(std::int64_t first, std::int64_t end, std::string label = {});
    // Removes the selected marks; false when none is selected.
    bool RemoveSelected();
    // Moves the selected marks (regions whole) by delta frames, together: the step is shortened
    // so that none leaves [0, total frames]; false (nothing moves) when the step comes to 0 or a
    // moved mark would land on a mark that stays.
    bool NudgeSelected(std::int64_t delta);
    // Where place puts a frame: one in [low, high] (low <= frame <= high), or nothing when it can
    // not say (a read error).
    using Placer = std::function<std::optional<std::int64_t>(std::int64_t frame, std::int64_t low,
                                                             std::int64_t high)>;
    enum class Placed { Moved, Unchanged, Failed };
    // Moves the start of each selected mark, and the end of each selected region, where place
    // puts it, as one undo step: a start between the marks beside it (they keep their order and
    // their frames apart), a region's end after its start. Unchanged when none is selected or
    // nothing moves; Failed (nothing moves) when place could not say for one of them.
    Placed PlaceSelected(const Placer& place);
    bool SetLabel(std::size_t index, std::string label);
    // Adds every mark of batch (limited to the range; a frame already taken keeps its mark, the
    // label of a batch mark fills an empty one) as one step; the added ones are selected.
    bool AddBatch(const std::vector<Mark>& batch);
    // Replaces every mark with batch as one step (an import that replaces; an empty batch clears
    // them); false when that changes nothing.
    bool ReplaceAll(std::vector<Mark> batch);

    // Dragging one mark, or one end of a region: moves are shown at once and make one undo step
    // when the drag ends. A move onto another mark's frame leaves the dragged one where it was; a
    // region's ends never cross (it keeps at least one frame).
    void BeginDrag(std::size_t index, MarkEdge edge = MarkEdge::Start);
    void DragTo(std::int64_t frame);
    void EndDrag();
    bool Dragging() const { return m_dragging; }
    // The index of the mark being dragged (it may change as the mark passes others).
    int DraggedIndex() const;

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    bool Undo();
    bool Redo();

    // Called after every change to the marks or the selection. Returns an id for Unsubscribe.
    int Subscribe(Listener listener);
    void Unsubscribe(int id);

  private:
    struct State {
        std::vector<Mark> marks;
        std::vector<bool> selected;
    };
    State Snapshot() const { return {m_marks, m_selected}; }
    void Restore(State state);
    void Commit(State before);  // one undo step back to before; forgets what could be redone
    void Changed() const;
    std::int64_t Limit(std::int64_t frame) const;
    // The mark with its frame and end limited to the range; a region left with no frame is a
    // point.
    Mark Limited(Mark mark) const;
    // Sorts m_marks (with m_selected alongside); marks on the same frame keep the first.
    void Normalise();

    std::vector<Mark> m_marks;
    std::vector<bool> m_selected;
    std::int64_t m_total = 0;
    std::vector<State> m_undo;
    std::vector<State> m_redo;
    bool m_dragging = false;
    MarkEdge m_dragEdge = MarkEdge::Start;
    std::int64_t m_dragFrame = 0;  // the dragged mark's start, which finds it
    State m_dragBefore;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
};

// Why the marks can not be cut, as the window words it: a refused mark is named by its number
// in the table ("mark 3: ..."), where a list read from a file names its line.
std::string MarksRefusalText(const Failure& failure);

}  // namespace korvane
