/*
 * Holds one half-open frame range and redraws three text fields from it. Typed text goes through
 * Read, which turns it into a frame count, then Apply, which builds the new range. Either step can
 * refuse, and then a note explains why and the fields go back to the stored range. The owner hears
 * of a range once it has been stored and drawn; ranges given through Show are not reported back.
 */
#include "ui/SelectionBar.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/Times.h"
#include "ui/Marks.h"

namespace korvane {

namespace {

// Indexed by the value of SelectionField, so the order here must follow that enum.
constexpr std::array<const char*, 3> kFieldNames{"Selection start", "Selection end",
                                                 "Selection length"};

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

}  // namespace

SelectionBar::SelectionBar(SelectionBarView& view, Changed changed)
    : m_view(view), m_changed(std::move(changed)) {
    m_view.SetInput(this);
    Open(0, 0);
}

SelectionBar::~SelectionBar() {
    m_view.SetInput(nullptr);
}

void SelectionBar::Open(std::int64_t totalFrames, std::uint32_t sampleRate) {
    m_total = std::max<std::int64_t>(totalFrames, 0);
    m_rate = sampleRate;
    m_range.reset();
    m_view.SetEditable(m_total > 0);
    Refresh();
}

void SelectionBar::Show(std::optional<FrameRange> range) {
    m_range = range;
    Refresh();
}

void SelectionBar::SetNote(const std::string& note) {
    m_view.SetNote(note);
}

std::string SelectionBar::Format(std::int64_t frames) const {
    return m_view.Units() == SelectionUnits::Frames ? std::to_string(frames)
                                                    : FrameToDisplayTime(frames, m_rate);
}

void SelectionBar::Refresh() {
    const bool shown = m_range.has_value() && m_total > 0;
    m_view.SetText(SelectionField::Start, shown ? Format(m_range->first) : "");
    m_view.SetText(SelectionField::End, shown ? Format(m_range->second) : "");
    m_view.SetText(SelectionField::Length, shown ? Format(m_range->second - m_range->first) : "");
}

std::optional<std::int64_t> SelectionBar::Read(SelectionField field, const std::string& text) {
    const std::string name = kFieldNames[static_cast<std::size_t>(field)];
    std::int64_t frames = 0;
    // At most 18 digits fit in 64 bits, so stoll cannot throw out_of_range. Longer numbers and
    // other spellings go to ParseFrame.
    if (m_view.Units() == SelectionUnits::Frames && AllDigits(text) && text.size() < 19) {
        frames = std::stoll(text);
    } else {
        const Parsed<std::int64_t> parsed = ParseFrame(text, m_rate, m_total);
        if (!parsed) {
            m_view.SetNote(name + ": " + FailureText(parsed.Error()));
            return std::nullopt;
        }
        frames = *parsed;
    }
    // A value equal to m_total passes, because the end of a range is exclusive.
    if (frames > m_total) {
        m_view.SetNote(name + ": " + Format(frames) + " lies past the end of the data, " +
                       Format(m_total));
        return std::nullopt;
    }
    return frames;
}

std::optional<FrameRange> SelectionBar::Apply(SelectionField field, std::int64_t value) const {
    // With no selection yet, the typed value edits the whole data.
    const FrameRange now = m_range.value_or(FrameRange{0, m_total});
    FrameRange next = now;
    switch (field) {
        case SelectionField::Start:
            next.first = value;
            // With [100, 300) in 600 frames, a typed start of 500 gives min(600, 500 + 200), so
            // the range becomes [500, 600).
            if (value >= now.second) {  // keeps the length instead, as far as the data goes
                next.second = std::min(m_total, value + (now.second - now.first));
            }
            break;
        case SelectionField::End:
            next.second = value;
            break;
        case SelectionField::Length:
            next.second = std::min(m_total, now.first + value);
            break;
    }
    // Reached by a length of 0, an end at or before the start, or a start at the very end of the
    // data.
    if (next.second <= next.first) {
        return std::nullopt;
    }
    return next;
}

void SelectionBar::OnSelectionTyped(SelectionField field, const std::string& text) {
    if (m_total <= 0) {
        Refresh();
        return;
    }
    const std::optional<std::int64_t> value = Read(field, text);
    const std::optional<FrameRange> next = value ? Apply(field, *value) : std::nullopt;
    // When value is missing, Read has already set its own note, which must not be overwritten.
    if (value && !next) {
        m_view.SetNote(std::string(kFieldNames[static_cast<std::size_t>(field)]) +
                       ": the selection would be empty");
    }
    if (!next) {
        Refresh();  // the fields show the selection as it was
        return;
    }
    m_view.SetNote("");
    m_range = next;
    Refresh();
    if (m_changed) {
        m_changed(*next);
    }
}

void SelectionBar::OnSelectionUnitsChosen(SelectionUnits /*units*/) {
    Refresh();
}

}  // namespace korvane
