#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "platform/WaveformView.h"

class QScrollBar;

namespace korvane::qt {

class WaveCanvas;

// The waveform as a QWidget: a drawing area (accessible name "Waveform", takes the focus) above a
// horizontal scroll bar. The columns are drawn once into an image when they change; the lines,
// the span and the gaps are painted over it, so moving the play line repaints two thin strips.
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
    QScrollBar* ScrollBar() const { return scrollBar_; }

    void SetInput(WaveformInput* input) override;
    int Width() const override;
    void SetColumns(const WaveColumns& columns) override;
    void SetPlayLine(int x) override;
    void SetSpan(PixelSpan span) override;
    void SetMarkLines(const std::vector<MarkLine>& marks) override;
    void SetGaps(const std::vector<PixelSpan>& gaps) override;
    void SetScroll(const WaveScroll& scroll) override;
    void SetPointer(WavePointer pointer) override;
    int PlayLine() const override;
    PixelSpan Span() const override;
    std::vector<MarkLine> MarkLines() const override;
    std::vector<PixelSpan> Gaps() const override;
    WaveScroll Scroll() const override;
    WavePointer Pointer() const override;

  private:
    std::unique_ptr<QWidget> container_;
    WaveCanvas* canvas_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    bool settingScroll_ = false;
};

}  // namespace korvane::qt
