// The level summary against a direct computation from the values a fixture was made of, in every
// width and for 1, 2 and 6 channels; its worker's progress, stop and failure; frames handed over by
// a decoder summarised as the same frames read from a file.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>
#include <ostream>
#include <random>

#include "engine/LevelSummary.h"
#include "engine/SampleReader.h"
#include "tests/engine/SampleFixtures.h"
#include "tests/support/Faults.h"

namespace korvane {
namespace {

using test::Bytes;
using test::Channels;
using test::PcmFormat;

// 300 whole blocks and a part: three levels (256, 4096 and 65536 frames an entry).
constexpr std::int64_t kFrames = 300 * 256 + 77;

// Noise in loud and quiet stretches around a different offset per channel, with full scale and
// beyond (clipped) here and there.
Channels MakeValues(int channels, std::int64_t frames) {
    // The seed is fixed, so every run tests the same values. One generator serves all channels in
    // turn, which gives each channel different noise.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    Channels values(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        auto& v = values[static_cast<std::size_t>(c)];
        for (std::int64_t f = 0; f < frames; ++f) {
            // The first 1000 frames of every 3000 are quiet. With a spread near zero beside an
            // offset, a spread measured about zero instead of about the mean would stand out.
            const double loudness = (f / 1000) % 3 == 0 ? 0.001 : 0.6;
            // The offsets run from -0.2 for channel 0 to 0.3 for channel 5. With noise of at most
            // 0.6 the sum stays within 0.9, so full scale is reached only where it is set below.
            v.push_back(0.1 * (c - 2) + loudness * noise(random));
        }
        // These two indexes need more than 5000 frames per channel. 1.3 lies beyond full scale and
        // -1.0 exactly on it, which tests both ends of the clamping.
        v[100] = 1.3;
        v[5000] = -1.0;
    }
    return values;
}

struct Fixture {
    PcmFormat format;
    Channels values;  // as stored
    Bytes wav;
    WavLayout layout;
    Fixture(const PcmFormat& f, std::int64_t frames) : format(f) {
        values = MakeValues(f.channels, frames);
        wav = test::MakeSampleWav(f, values);
        // The wav is made from the raw values first; then each value is replaced by what the
        // format keeps of it. The tests thus compare with what a reader can get back, not with
        // precision lost in storing.
        for (auto& channel : values) {
            for (double& v : channel) {
                v = test::Stored(f, v);
            }
        }
        layout = test::LayoutOf(wav);
    }
    std::int64_t DataEnd() const {
        return SampleDataEnd(layout, static_cast<std::int64_t>(wav.size()));
    }
    // Lowest and highest stored value of channel c over [first, end).
    std::pair<double, double> Extremes(int c, std::int64_t first, std::int64_t end) const {
        const auto& v = values[static_cast<std::size_t>(c)];
        const auto [low, high] = std::minmax_element(v.begin() + first, v.begin() + end);
        return {*low, *high};
    }
};

std::vector<PcmFormat> AllFormats() {
    std::vector<PcmFormat> formats;
    for (const int channels : {1, 2, 6}) {
        for (const PcmFormat& f :
             test::SampleFormats(static_cast<std::uint16_t>(channels), 44100)) {
            formats.push_back(f);
        }
    }
    return formats;
}

// gtest wants test names that are unique and made of letters, digits and underscores. Int16x2, for
// example, is 16-bit integer stereo. Two formats equal in kind, width and channels would collide.
std::string FormatName(const ::testing::TestParamInfo<PcmFormat>& info) {
    const PcmFormat& f = info.param;
    return (f.formatTag == 3 ? "Float" : "Int") + std::to_string(f.bitsPerSample) + "x" +
           std::to_string(f.channels);
}

class LevelSummaryFormatTest : public ::testing::TestWithParam<PcmFormat> {};

TEST_P(LevelSummaryFormatTest, BlocksColumnsAndSamplesMatchTheValues) {
    const Fixture fixture(GetParam(), kFrames);
    auto source = std::make_shared<MemorySource>(fixture.wav);
    // Atomic because the callback runs on the summary's worker while this thread owns the counter.
    std::atomic<int> finishedCalls{0};
    auto summary =
        LevelSummary::Start(source, fixture.layout, fixture.DataEnd(), [&](const Failure& ending) {
            EXPECT_EQ(ending.code, ErrorCode::kNone);
            ++finishedCalls;
        });
    ASSERT_NE(summary, nullptr);
    summary->Wait();
    // Wait returns only after the finish callback has run, and the callback runs once.
    EXPECT_EQ(finishedCalls, 1);
    ASSERT_TRUE(summary->Done());
    ASSERT_EQ(summary->TotalFrames(), kFrames);
    ASSERT_EQ(summary->FramesDone(), kFrames);
    // 76,877 frames are 300 blocks of 256 and 77 frames more, which make up block 301.
    ASSERT_EQ(summary->BlocksDone(), 301);
    const int channels = fixture.format.channels;

    // Every block, the partial last one included: the extremes to the step, outward, and the
    // spread about the block's mean.
    for (std::int64_t b = 0; b < summary->BlocksDone(); ++b) {
        const std::int64_t first = b * 256;
        const std::int64_t end = std::min(first + 256, kFrames);
        for (int c = 0; c < channels; ++c) {
            const auto [low, high] = fixture.Extremes(c, first, end);
            const LevelSummary::BlockLevel level = summary->Block(b, c);
            // Levels are kept in steps of 1/32768, the minimum rounded down and the maximum up, so
            // that a block never looks quieter than it is. The clamp matters at the top: 1.0 would
            // be 32768, one more than 16 bits hold.
            ASSERT_EQ(level.minimum, std::clamp(std::floor(low * 32768), -32768.0, 32767.0))
                << "block " << b << " channel " << c;
            ASSERT_EQ(level.maximum, std::clamp(std::ceil(high * 32768), -32768.0, 32767.0))
                << "block " << b << " channel " << c;
            const auto& v = fixture.values[static_cast<std::size_t>(c)];
            double mean = 0;
            for (std::int64_t f = first; f < end; ++f) {
                mean += v[static_cast<std::size_t>(f)];
            }
            // Divided by the frames the block really has: the last one has 77, and dividing by 256
            // would make its mean and spread too small.
            mean /= static_cast<double>(end - first);
            double squares = 0;
            for (std::int64_t f = first; f < end; ++f) {
                squares += std::pow(v[static_cast<std::size_t>(f)] - mean, 2);
            }
            const double spread = std::sqrt(squares / static_cast<double>(end - first));
            // The spread is stored in steps of 1/65535, about 1.53e-5, so the tolerance of 2e-5
            // allows little more than one step.
            ASSERT_NEAR(level.spread / 65535.0, spread, 2e-5) << "block " << b;
        }
    }
    const std::vector<double> means = summary->ChannelMeans();
    for (int c = 0; c < channels; ++c) {
        const auto& v = fixture.values[static_cast<std::size_t>(c)];
        EXPECT_NEAR(means[static_cast<std::size_t>(c)],
                    std::accumulate(v.begin(), v.end(), 0.0) / kFrames, 1e-5);
    }

    // Columns on entry boundaries of each level are exact; others take in the entries they touch:
    // never less than the column's own extremes, never more than those of its entries.
    struct Query {
        std::int64_t first;
        std::int64_t end;
        int columns;
        // The length of the summary entries the columns are expected to be built from: the longest
        // level that still fits into one column.
        std::int64_t entryFrames;
    };
    // The first three queries put their columns on entry boundaries: 73,728 / 18 is 4096 frames,
    // 65,536 / 1 is 65,536, and 10,240 / 40 is 256. The other three do not; 69,668 / 13, for
    // example, is about 5,359 frames a column, so the 4096-frame level serves it.
    for (const Query& q :
         {Query{0, std::int64_t{256} * 16 * 18, 18, 4096}, Query{0, 65536, 1, 65536},
          Query{512, 512 + 256 * 40, 40, 256}, Query{0, kFrames, 7, 4096},
          Query{333, 70001, 13, 4096}, Query{1000, kFrames + 500, 3, 4096}}) {
        ColumnLevels levels;
        summary->Columns(q.first, q.end, q.columns, levels);
        ASSERT_EQ(levels.knownColumns, q.columns);
        // The last query asks for 500 frames past the end. The columns are spread over the frames
        // that exist, so the expected edges must use the clipped end as well.
        const std::int64_t end = std::min(q.end, kFrames);
        for (int i = 0; i < q.columns; ++i) {
            const std::int64_t c0 = ColumnStart(q.first, end, q.columns, i);
            const std::int64_t c1 = ColumnStart(q.first, end, q.columns, i + 1);
            // The column's edges moved out to whole entries. For the first column of 333..70,001,
            // which ends near 5,692, the entries touched cover 0 to 8,192. At the end of the sound
            // the last entry is cut off at kFrames.
            const std::int64_t e0 = c0 / q.entryFrames * q.entryFrames;
            const std::int64_t e1 =
                std::min((c1 + q.entryFrames - 1) / q.entryFrames * q.entryFrames, kFrames);
            for (int c = 0; c < channels; ++c) {
                // Levels lie channel after channel: with 18 columns, column 3 of channel 1 is at 1
                // * 18 + 3 = 21.
                const auto at = static_cast<std::size_t>(c) * static_cast<std::size_t>(q.columns) +
                                static_cast<std::size_t>(i);
                const auto [low, high] = fixture.Extremes(c, c0, c1);
                const auto [entryLow, entryHigh] = fixture.Extremes(c, e0, e1);
                EXPECT_LE(levels.minimum[at], low);
                // A stored maximum cannot go above 32767/32768, so a column holding full scale is
                // only required to reach that.
                EXPECT_GE(levels.maximum[at], std::min(high, 32767.0 / 32768));
                EXPECT_GE(levels.minimum[at], std::floor(entryLow * 32768) / 32768);
                EXPECT_LE(levels.maximum[at], std::ceil(entryHigh * 32768) / 32768);
                // With both edges on entry boundaries no neighbour's frames come in, so the bound
                // becomes an equality.
                if (c0 % q.entryFrames == 0 && c1 % q.entryFrames == 0) {
                    EXPECT_EQ(levels.minimum[at], std::floor(low * 32768) / 32768);
                }
            }
        }
    }

    // Below a block per column the samples themselves: exact, down to one frame per column and
    // beyond (more columns than frames repeat a frame).
    SampleReader reader(
        *source, fixture.layout,
        [&] {
            SampleFormat format;
            EXPECT_TRUE(SampleFormatOf(fixture.layout, format));
            return format;
        }(),
        fixture.DataEnd());
    // One frame a column, then three, then 5 frames over 9 columns.
    for (const Query& q : {Query{5000, 5000 + 1920, 1920, 1}, Query{kFrames - 300, kFrames, 100, 3},
                           Query{10, 15, 9, 1}}) {
        ASSERT_TRUE(LevelSummary::NeedsSamples(q.first, q.end, q.columns));
        ColumnLevels levels;
        ASSERT_TRUE(ReadColumnLevels(reader, q.first, q.end, q.columns, levels));
        ASSERT_EQ(levels.knownColumns, q.columns);
        for (int i = 0; i < q.columns; ++i) {
            const std::int64_t c0 = ColumnStart(q.first, q.end, q.columns, i);
            // With more columns than frames, some columns start and end on the same frame. They
            // show that one frame, and Extremes gets the non-empty range it needs.
            const std::int64_t c1 = std::max(ColumnStart(q.first, q.end, q.columns, i + 1), c0 + 1);
            for (int c = 0; c < channels; ++c) {
                const auto at = static_cast<std::size_t>(c) * static_cast<std::size_t>(q.columns) +
                                static_cast<std::size_t>(i);
                const auto [low, high] = fixture.Extremes(c, c0, c1);
                // Compared for equality and without rounding to 1/32768: these levels come from
                // the samples, not from the summary's 16-bit entries.
                ASSERT_EQ(levels.minimum[at], static_cast<float>(std::clamp(low, -1.0, 1.0)));
                ASSERT_EQ(levels.maximum[at], static_cast<float>(std::clamp(high, -1.0, 1.0)));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, LevelSummaryFormatTest, ::testing::ValuesIn(AllFormats()),
                         FormatName);

// An hour of zeros that takes no memory.
class ZeroSource final : public ByteSource {
  public:
    explicit ZeroSource(std::int64_t size) : size_(size) {}
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override {
        // A read across the end returns what is left; one at or past the end returns 0, since the
        // clamp turns a negative remainder into zero.
        const std::int64_t n =
            std::clamp<std::int64_t>(size_ - offset, 0, static_cast<std::int64_t>(size));
        std::memset(buffer, 0, static_cast<std::size_t>(n));
        return n;
    }
    std::int64_t Size() override { return size_; }

  private:
    std::int64_t size_;
};

TEST(LevelSummaryTest, OneHourOfStereoFitsInEightMegabytes) {
    // Only the sizes matter: the summary is stopped at once.
    const WavLayout layout = test::LayoutOf(test::MakeCanonicalWav({2, 44100, 16, 1}, 10));
    // The layout comes from a file of ten frames; the length of the hour is given by this data end
    // alone.
    const std::int64_t dataEnd = 44 + std::int64_t{3600} * 44100 * 4;
    auto source = std::make_shared<ZeroSource>(dataEnd);
    auto summary = LevelSummary::Start(source, layout, dataEnd);
    summary->Cancel();
    // 158,760,000 frames are 620,156 blocks and 64 frames over, so one more block. The count is
    // known from the start and survives the cancelling.
    EXPECT_EQ(summary->TotalBlocks(), 620'157);
    // 8,000,000 bytes over 620,157 blocks and two channels leave about 6.45 bytes for each block
    // and channel, with the longer entries included.
    EXPECT_LE(summary->Bytes(), 8'000'000U);
}

// A source whose reads wait at a gate from a given offset on.
class GatedSource final : public ByteSource {
  public:
    GatedSource(Bytes bytes, std::int64_t gateAt) : inner_(std::move(bytes)), gateAt_(gateAt) {}
    // Only the offset a read starts at counts: one that begins before the gate passes whole, even
    // if it reaches beyond. While a read waits the mutex is released, so Open and WaitUntilReached
    // can take it. A gate already open lets the read through at once.
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override {
        std::unique_lock lock(mutex_);
        waiting_ = offset >= gateAt_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_ || offset < gateAt_; });
        return inner_.ReadAt(offset, buffer, size);
    }
    std::int64_t Size() override { return inner_.Size(); }
    void WaitUntilReached() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    MemorySource inner_;
    std::int64_t gateAt_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    // Once set it stays set, so the reads that follow pass too.
    bool open_ = false;
};

TEST(LevelSummaryTest, ReadersSeeThePartDoneAndAStopEndsTheWorker) {
    // 4 MiB in, the worker waits at its next read.
    const PcmFormat format{2, 44100, 16, 1};
    const Bytes wav = test::MakeCanonicalWav(format, 2'000'000);
    const WavLayout layout = test::LayoutOf(wav);
    auto source = std::make_shared<GatedSource>(wav, 44 + 4 * (1 << 20));
    // Written by the worker without a lock. The test may read it only after Wait, when the worker
    // is done.
    std::vector<ErrorCode> ends;
    auto summary = LevelSummary::Start(source, layout, static_cast<std::int64_t>(wav.size()),
                                       [&](const Failure& ending) { ends.push_back(ending.code); });
    source->WaitUntilReached();
    EXPECT_TRUE(summary->Running());
    // A worker held at the gate has already published what it read before, so the count stands
    // still here and can be checked exactly.
    EXPECT_EQ(summary->FramesDone(), (1 << 20));  // 4 MiB of 4-byte frames
    EXPECT_EQ(summary->BlocksDone(), (1 << 20) / 256);
    ColumnLevels levels;
    summary->Columns(0, 2'000'000, 100, levels);
    // A column covers 20,000 frames, and 1,048,576 / 20,000 is 52.4: at most 53 columns have any
    // known frame. The lower bound leaves room for entries that are not yet complete.
    EXPECT_GT(levels.knownColumns, 40);
    EXPECT_LE(levels.knownColumns, 53);

    // The stop comes before the gate opens. The other way round the worker could finish the
    // remaining frames first and end without having been stopped.
    summary->RequestStop();
    source->Open();
    summary->Wait();
    EXPECT_EQ(summary->Ending().code, ErrorCode::kStopped);
    EXPECT_LT(summary->FramesDone(), 2'000'000);
    EXPECT_EQ(ends, std::vector<ErrorCode>{ErrorCode::kStopped});
    summary->Cancel();  // nothing more happens
    EXPECT_EQ(ends.size(), 1U);
}

TEST(LevelSummaryTest, AReadErrorOrAShortSourceFailsTheSummary) {
    const Bytes wav = test::MakeCanonicalWav({2, 44100, 16, 1}, 600'000);
    const WavLayout layout = test::LayoutOf(wav);
    for (const bool failInstead : {true, false}) {
        MemorySource inner(wav);
        auto source = std::make_shared<test::ShrinkingSource>(inner, 1'500'000, failInstead);
        auto summary = LevelSummary::Start(source, layout, static_cast<std::int64_t>(wav.size()));
        summary->Wait();
        EXPECT_EQ(summary->Ending().code, ErrorCode::kCanNotReadSource);
        // Both sources end the summary with the same code; the error number tells them apart, EIO
        // for a read that failed and 0 for one that came up short.
        EXPECT_EQ(summary->Ending().systemError, failInstead ? EIO : 0);
        // The read that reaches the shrink still gives all it asked for.
        SampleFormat format;
        ASSERT_TRUE(SampleFormatOf(layout, format));
        const std::int64_t readFrames = FramesPerRead(format, LevelSummary::kBlockFrames);
        // The division counts the reads that lie wholly before the shrink, and the 1 adds the read
        // that crosses it. With reads of, say, 65,536 frames (262,144 bytes), 1,499,956 / 262,144
        // is 5, so 6 reads and 393,216 frames would be done.
        EXPECT_EQ(summary->FramesDone(), ((1'500'000 - 44) / (readFrames * 4) + 1) * readFrames);
    }
}

TEST(LevelSummaryTest, CompressedOrUnusualFormatsAreNotSummarised) {
    WavLayout layout = test::LayoutOf(test::MakeCanonicalWav({2, 44100, 16, 1}, 10));
    auto source = std::make_shared<MemorySource>(Bytes(100));
    // A compressed format, a float of 16 bits, an integer of 40 bits and one of none. Start
    // answers with a null pointer, not with a summary that fails later, so callers must check what
    // they get.
    for (const auto& [tag, bits] :
         std::vector<std::pair<std::uint16_t, std::uint16_t>>{{2, 4}, {3, 16}, {1, 40}, {1, 0}}) {
        layout.nFormatTag = tag;
        layout.nBitsPerSample = bits;
        EXPECT_EQ(LevelSummary::Start(source, layout, 100), nullptr) << tag << "/" << bits;
    }
    // The loop changed the tag and the width, so the layout is made anew; the block size is then
    // the one thing wrong with it.
    layout = test::LayoutOf(test::MakeCanonicalWav({2, 44100, 16, 1}, 10));
    layout.nBlockAlign = 3;  // too small for two 16-bit samples
    EXPECT_EQ(LevelSummary::Start(source, layout, 100), nullptr);
}

// Interleaved 16-bit frames handed over in runs of uneven length, as a decoder gives them.
LevelSummary::PullFrames PullFrom(std::vector<std::int16_t> samples, int channels) {
    struct State {
        std::vector<std::int16_t> samples;
        std::size_t next = 0;  // in samples
        std::mt19937 random{11};
    };
    // The position lives behind a shared pointer, so a copy of the returned function goes on where
    // the first one stopped instead of starting over.
    auto state = std::make_shared<State>();
    state->samples = std::move(samples);
    const auto width = static_cast<std::size_t>(channels);
    return [state, width](std::int16_t* out, std::int64_t maxFrames) -> std::int64_t {
        const std::size_t left = (state->samples.size() - state->next) / width;
        std::uniform_int_distribution<std::size_t> run(1, 3000);
        // At most maxFrames, which is all the room out has. Once no frames are left this is 0, the
        // sign that the sound has ended. Runs of 1 to 3000 frames seldom match a block of 256, so
        // blocks have to be put together across pulls.
        const std::size_t n =
            std::min({left, run(state->random), static_cast<std::size_t>(maxFrames)});
        std::copy_n(state->samples.begin() + static_cast<std::ptrdiff_t>(state->next), n * width,
                    out);
        state->next += n * width;
        return static_cast<std::int64_t>(n);
    };
}

// The same 16-bit frames pulled from a decoder and read from a file give the same summary, block
// for block and column for column; more than two channels take the float measure on both sides.
TEST(LevelSummaryTest, DecodedFramesAreSummarisedAsTheSameFramesRead) {
    for (const int count : {1, 2, 6}) {
        SCOPED_TRACE(count);
        const auto channels = static_cast<std::uint16_t>(count);
        const Fixture fixture({channels, 44100, 16, 1}, kFrames);
        auto read = LevelSummary::Start(std::make_shared<MemorySource>(fixture.wav), fixture.layout,
                                        fixture.DataEnd());
        std::vector<std::int16_t> samples(static_cast<std::size_t>(kFrames) * channels);
        // The file's 16-bit samples are taken byte for byte from behind the header, so both
        // summaries start from the same numbers.
        std::memcpy(samples.data(),
                    fixture.wav.data() + static_cast<std::size_t>(fixture.layout.nHeaderSize),
                    samples.size() * 2);
        LevelSummary::DecodedSound sound;
        sound.channels = channels;
        sound.sampleRate = 44100;
        sound.totalFrames = kFrames;
        sound.pull = PullFrom(samples, channels);
        auto decoded = LevelSummary::StartDecoded(std::move(sound));
        ASSERT_NE(decoded, nullptr);
        read->Wait();
        decoded->Wait();
        ASSERT_TRUE(decoded->Done());
        EXPECT_EQ(decoded->Channels(), channels);
        EXPECT_EQ(decoded->SampleRate(), 44100U);
        ASSERT_EQ(decoded->FramesDone(), kFrames);
        ASSERT_EQ(decoded->BlocksDone(), read->BlocksDone());
        for (std::int64_t b = 0; b < read->BlocksDone(); ++b) {
            for (int c = 0; c < channels; ++c) {
                const LevelSummary::BlockLevel want = read->Block(b, c);
                const LevelSummary::BlockLevel got = decoded->Block(b, c);
                ASSERT_EQ(got.minimum, want.minimum) << "block " << b << " channel " << c;
                ASSERT_EQ(got.maximum, want.maximum) << "block " << b << " channel " << c;
                // Even the spread must match exactly, not just closely: how the frames are split
                // into runs may not change the result.
                ASSERT_EQ(got.spread, want.spread) << "block " << b << " channel " << c;
            }
        }
        EXPECT_EQ(decoded->ChannelMeans(), read->ChannelMeans());
        // 76,877 / 300 is just over 256 frames a column, the finest of the three and still wide
        // enough for the summary's blocks.
        for (const int columns : {1, 7, 300}) {
            ColumnLevels want;
            ColumnLevels got;
            read->Columns(0, kFrames, columns, want);
            decoded->Columns(0, kFrames, columns, got);
            EXPECT_EQ(got.knownColumns, columns);
            EXPECT_EQ(got.minimum, want.minimum);
            EXPECT_EQ(got.maximum, want.maximum);
        }
    }
}

// A decoder's sound that ends early (the rest is silence) or runs on (never asked for), and one
// that fails part way (no error number).
TEST(LevelSummaryTest, DecodedSoundIsClampedToItsFramesOrFails) {
    constexpr std::int64_t kTotal = 10 * 4096 + 100;
    struct Case {
        std::int64_t given;
        bool fails;
        ErrorCode ending;
    };
    for (const Case& c :
         {Case{kTotal - 300, false, ErrorCode::kNone}, Case{kTotal + 5000, false, ErrorCode::kNone},
          Case{kTotal / 2, true, ErrorCode::kCanNotReadSource}}) {
        SCOPED_TRACE(c.given);
        std::int64_t handed = 0;
        auto pull = [&](std::int16_t* out, std::int64_t maxFrames) -> std::int64_t {
            const std::int64_t n = std::min<std::int64_t>(maxFrames, c.given - handed);
            // No frames left to give: 0 ends the sound, a negative count reports a failure.
            if (n <= 0) {
                return c.fails ? -1 : 0;
            }
            std::fill_n(out, n * 2, std::int16_t{8192});
            handed += n;
            return n;
        };
        auto summary = LevelSummary::StartDecoded({2, 8000, kTotal, pull, {}});
        summary->Wait();
        ASSERT_FALSE(summary->Running());
        ASSERT_EQ(summary->Ending().code, c.ending);
        EXPECT_EQ(summary->Ending().systemError, 0);
        // The pull counts into a local of this loop, without a lock. That works because Wait has
        // returned and the worker no longer calls it.
        EXPECT_LE(handed, kTotal) << "frames past the summary's are never asked for";
        if (c.fails) {
            EXPECT_LT(summary->FramesDone(), kTotal);
            continue;
        }
        EXPECT_EQ(summary->TotalFrames(), kTotal);
        EXPECT_EQ(summary->FramesDone(), kTotal);
        const std::int64_t last = summary->BlocksDone() - 1;
        EXPECT_EQ(summary->Block(0, 1).maximum, 8192);
        // 41,060 frames make 161 blocks, the last starting at frame 40,960. The short sound ends
        // at 40,760, so that block is silence throughout and its maximum is 0. The long sound
        // fills it.
        EXPECT_EQ(summary->Block(last, 1).maximum, c.given < kTotal ? 0 : 8192);
    }
}

// A stop reaches a pull that waits for its decoder: the interrupt ends it, the summary ends
// cancelled, and the worker has let go of the pull (and the decoder it holds) when it ends.
TEST(LevelSummaryTest, AStopInterruptsAWaitingPull) {
    struct Decoder {
        std::mutex mutex;
        std::condition_variable changed;
        int calls = 0;
        bool waiting = false;
        bool stopped = false;
    };
    auto decoder = std::make_shared<Decoder>();
    // A weak reference, so that the interrupt does not keep the decoder alive and the last check
    // can tell whether anything else still does.
    std::weak_ptr<Decoder> held = decoder;
    LevelSummary::DecodedSound sound;
    sound.channels = 1;
    sound.sampleRate = 8000;
    sound.totalFrames = 100'000;
    sound.pull = [decoder](std::int16_t* out, std::int64_t maxFrames) -> std::int64_t {
        std::unique_lock lock(decoder->mutex);
        // The first call hands over half of what was asked, so the worker comes back for more and
        // then blocks in the second call.
        if (decoder->calls++ == 0) {
            std::fill_n(out, maxFrames, std::int16_t{1});  // a first run, then a wait
            return maxFrames / 2;
        }
        decoder->waiting = true;
        decoder->changed.notify_all();
        decoder->changed.wait(lock, [&] { return decoder->stopped; });
        // A negative count normally means a failed decoder. The summary must still end as stopped,
        // because the stop was requested before the pull returned.
        return -1;
    };
    sound.interrupt = [held] {
        if (auto d = held.lock()) {
            // The waiting pull has released this mutex, so the interrupt can take it while the
            // worker is blocked. Setting the flag under the lock means the wakeup cannot be
            // missed.
            const std::lock_guard lock(d->mutex);
            d->stopped = true;
            d->changed.notify_all();
        }
    };
    std::vector<ErrorCode> ends;
    auto summary = LevelSummary::StartDecoded(
        std::move(sound), [&](const Failure& ending) { ends.push_back(ending.code); });
    {
        std::unique_lock lock(decoder->mutex);
        // The stop must meet a pull that is already waiting; asked for earlier, it could end the
        // worker between pulls and the interrupt would go untested.
        decoder->changed.wait(lock, [&] { return decoder->waiting; });
    }
    // Gives up the test's own reference, after the lock on the decoder's mutex has gone. From here
    // on the pull handed to the summary is what keeps the decoder alive.
    decoder.reset();
    summary->RequestStop();
    summary->Wait();
    EXPECT_EQ(summary->Ending().code, ErrorCode::kStopped);
    EXPECT_EQ(ends, std::vector<ErrorCode>{ErrorCode::kStopped});
    EXPECT_TRUE(held.expired());
}

TEST(LevelSummaryTest, DecodedSoundWithoutChannelsOrPullIsNotSummarised) {
    // Each call breaks one rule: no channels in the first, no pull in the second.
    EXPECT_EQ(LevelSummary::StartDecoded(
                  {0, 8000, 10, [](std::int16_t*, std::int64_t) -> std::int64_t { return 0; }, {}}),
              nullptr);
    EXPECT_EQ(LevelSummary::StartDecoded({1, 8000, 10, {}, {}}), nullptr);
}

}  // namespace
}  // namespace korvane
