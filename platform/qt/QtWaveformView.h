#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/WaveformView.h"
#include "platform/qt/QtSelectionBarView.h"
#include "platform/qt/QtTimeRulerView.h"

class QScrollBar;

namespace korvane::qt {

class WaveCanvas;

// The waveform as a QWidget: the time ruler, a drawing area (accessible name "Waveform", takes the
// focus), a horizontal scroll bar and the selection bar, one above the other. The columns are drawn
// once into an image when they change; the lines, the span and the gaps are painted over it, so
// moving the play line repaints two thin strips.
class QtWaveformView final : public WaveformView {
  public:
    explicit QtWaveformView(QWidget* parent = nullptr);
    ~QtWaveformView() override;
    QtWaveformView(const QtWaveformView&) = delete;
    QtWaveformView& operator=(const QtWaveformView&) = delete;

    // The whole of it (drawing area and scroll bar), to place in a layout.
    QWidget* Widget() const { return container_.get(); }
    // The drawing area, which takes the focus.
    QWidget* Canvas() const;
    // The tab stops after the drawing area: the selection bar's fields and units.
    std::vector<QWidget*> MoreTabStops() const;
    QScrollBar* ScrollBar() const { return scrollBar_; }

    void SetInput(WaveformInput* input) override;
    int Width() const override;
    void SetColumns(const WaveColumns& columns) override;
    void SetPlayLine(int x) override;
    void SetSpan(PixelSpan span) override;
    void SetMarkLines(const std::vector<MarkLine>& marks) override;
    void SetRegions(const std::vector<RegionSpan>& regions) override;
    void SetGaps(const std::vector<PixelSpan>& gaps) override;
    void SetScroll(const WaveScroll& scroll) override;
    void SetPointer(WavePointer pointer) override;
    void SetLaneNames(const std::vector<std::string>& names) override;
    void SetAccessible(const WaveAccessible& accessible) override;
    int PlayLine() const override;
    PixelSpan Span() const override;
    std::vector<MarkLine> MarkLines() const override;
    std::vector<RegionSpan> Regions() const override;
    std::vector<PixelSpan> Gaps() const override;
    WaveScroll Scroll() const override;
    WavePointer Pointer() const override;
    std::vector<std::string> LaneNames() const override;
    WaveAccessible Accessible() const override;
    TimeRulerView& Ruler() override { return *ruler_; }
    SelectionBarView& SelectionBar() override { return *selectionBar_; }
    QtTimeRulerView& QtRuler() const { return *ruler_; }
    QtSelectionBarView& QtSelectionBar() const { return *selectionBar_; }

  private:
    std::unique_ptr<QWidget> container_;
    std::unique_ptr<QtTimeRulerView> ruler_;
    std::unique_ptr<QtSelectionBarView> selectionBar_;
    WaveCanvas* canvas_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    bool settingScroll_ = false;
};

}  // namespace korvane::qt
