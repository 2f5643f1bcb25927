#include "ui/LevelColumns.h"

#include <utility>

#include "engine/SampleReader.h"

namespace korvane {

namespace {

void Take(ColumnLevels& levels, WaveColumns& out) {
    out.channels = levels.channels;
    out.columns = levels.columns;
    out.knownColumns = levels.knownColumns;
    out.minimum.swap(levels.minimum);
    out.maximum.swap(levels.maximum);
}

}  // namespace

ColumnSource LevelColumns(std::shared_ptr<const LevelSummary> summary,
                          const std::shared_ptr<ByteSource>& source, const WavLayout& layout,
                          std::int64_t dataEnd) {
    SampleFormat format;
    if (summary == nullptr) {
        return [](std::int64_t, std::int64_t, int, WaveColumns& out) { out = WaveColumns{}; };
    }
    if (source == nullptr || !SampleFormatOf(layout, format)) {
        // Samples that can not be read directly (a decoded format): every zoom from the summary,
        // below its blocks each column showing the block it lies in.
        return [summary = std::move(summary), scratch = std::make_shared<ColumnLevels>()](
                   std::int64_t first, std::int64_t end, int columns, WaveColumns& out) {
            summary->Columns(first, end, columns, *scratch);
            Take(*scratch, out);
        };
    }
    // The reader reads through the source it refers to: they live together.
    struct Samples {
        std::shared_ptr<ByteSource> source;
        SampleReader reader;
        ColumnLevels scratch;
    };
    auto samples = std::make_shared<Samples>(
        Samples{source, SampleReader(*source, layout, format, dataEnd), ColumnLevels{}});
    return [summary = std::move(summary), samples = std::move(samples)](
               std::int64_t first, std::int64_t end, int columns, WaveColumns& out) {
        if (LevelSummary::NeedsSamples(first, end, columns)) {
            ReadColumnLevels(samples->reader, first, end, columns, samples->scratch);
        } else {
            summary->Columns(first, end, columns, samples->scratch);
        }
        Take(samples->scratch, out);
    };
}

}  // namespace korvane
