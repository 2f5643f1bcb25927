// A WAV file's own markers: read in each writer's dialect, passed over with a note where they can
// not be placed, and written in place so that the file is valid with the old or the new markers
// whenever the writing stops.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/MarkerWriter.h"
#include "engine/Probe.h"
#include "engine/WavMarkers.h"
#include "tests/engine/SampleFixtures.h"
#include "tests/support/MarkerFixtures.h"

namespace korvane {

// WAV files built in memory are read for their markers and rewritten with new ones. ReadOf runs
// the reading path: the probe fills the layout, the layout gives the end of the sample data, and
// both go to the marker reader. Written runs the writing path on top of it, planning from a fresh
// reading and applying the plan to a FailingMarkerFile, whose bytes are then read again. The write
// tests repeat this with a failure at each call in turn. PrintTo stands outside the unnamed
// namespace, beside WavMarker, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const WavMarker& m, std::ostream* os) {
    *os << "{" << m.firstFrame << ", " << m.endFrame << ", \"" << m.label << "\", \"" << m.note
        << "\"}";
}

namespace {

using test::AdtlBody;
using test::Bytes;
using test::CueBody;
using test::LablEntry;
using test::LtxtEntry;
using test::PcmFormat;
using test::SmplBody;
using test::WavBuilder;

struct Read {
    WavLayout layout;
    std::int64_t dataEnd = 0;
    WavMarkers markers;
};

// The three steps build on one another, so their order is fixed. Failures are reported with EXPECT
// because ASSERT can not be used in a function that returns a value; the caller then goes on with
// whatever was filled in.
Read ReadOf(const Bytes& wav) {
    Read read;
    MemorySource source(wav);
    const auto size = static_cast<std::int64_t>(wav.size());
    EXPECT_EQ(ProbeLayout(source, size, read.layout).code, ErrorCode::kNone);
    read.dataEnd = SampleDataEnd(read.layout, size);
    EXPECT_TRUE(ReadWavMarkers(source, read.layout, read.dataEnd, read.markers));
    return read;
}

struct DialectCase {
    const char* name;
    Bytes wav;
    std::vector<WavMarker> markers;
    // Prints just the name, so that a failing case does not dump the whole WAV as bytes.
    friend void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.name; }
};

class MarkerDialectTest : public ::testing::TestWithParam<DialectCase> {};

TEST_P(MarkerDialectTest, PointsAndRegionsComeOutInTimeOrderWithTheirTexts) {
    const Read read = ReadOf(GetParam().wav);
    // The comparison includes the order: in the first case cue 1 lies at 4000 and cue 2 at 1000,
    // and "Intro" of cue 2 must come first.
    EXPECT_EQ(read.markers.markers, GetParam().markers);
    // The first note is fetched only if the expectation fails, and then the list is not empty.
    EXPECT_TRUE(read.markers.notes.empty()) << read.markers.notes.front();
}

Bytes Fact(std::uint32_t frames) {
    return test::Le32Bytes(frames);
}

// Each case pairs a complete file with the markers it must give and no notes. A point has equal
// first and end frames; a region's end is its start plus its length, so a cue at 500 with an
// 'ltxt' length of 2000 gives 500 to 2500. Names go into the test names, so they hold only letters
// and digits.
std::vector<DialectCase> Dialects() {
    const PcmFormat stereo16{2, 8000, 16};
    // In the smpl case the loop with id 1 absorbs cue 1 and takes its label, while loop 0 matches
    // no cue and stays unlabelled. In the block case a block holds 505 frames: frame 3600 falls in
    // block 7, which starts at 7 * 505 = 3535. "Caf\xe9" is not valid UTF-8 and so is decoded as
    // Windows-1252. The literal with \x9f is split before its "e" because a hex escape would
    // otherwise swallow that letter as another digit.
    return {
        {"labelsAndNotesAfterTheData",
         WavBuilder()
             .Fmt(stereo16)
             .Data(8000)
             .Chunk("cue ", CueBody({{1, 4000}, {2, 1000}}))
             .Chunk("LIST", AdtlBody({LablEntry(1, "Chorus"), LablEntry(2, "Intro"),
                                      LablEntry(2, "count in", "note")}))
             .Build(),
         {{1000, 1000, "Intro", "count in"}, {4000, 4000, "Chorus", ""}}},
        {"lowerCaseListBeforeTheDataWithARegion",
         WavBuilder()
             .Fmt(PcmFormat{1, 8000, 8})
             .Chunk("cue ", CueBody({{7, 500}}))
             .Chunk("list", AdtlBody({LablEntry(7, "Verse"), LtxtEntry(7, 2000)}))
             .Data(8001)
             .Build(),
         {{500, 2500, "Verse", ""}}},
        {"anLtxtTextLabelsARegionWithoutLabl",
         WavBuilder()
             .Fmt(PcmFormat{2, 48000, 24})
             .Data(48000)
             .Chunk("cue ", CueBody({{1, 100}}))
             .Chunk("LIST", AdtlBody({LtxtEntry(1, 900, "Take 2")}))
             .Build(),
         {{100, 1000, "Take 2", ""}}},
        {"utf8WhereValidElseWindows1252",
         WavBuilder()
             .Fmt(stereo16)
             .Data(8000)
             .Chunk("cue ", CueBody({{1, 10}, {2, 20}}))
             .Chunk("LIST", AdtlBody({LablEntry(1, "Caf\xe9"),
                                      LablEntry(2,
                                                "Gr\xc3\xb6\xc3\x9f"
                                                "e"),
                                      LablEntry(2, "\xe2\x82\xac 5", "note")}))
             .Build(),
         {{10, 10, "Caf\xc3\xa9", ""},
          {20, 20,
           "Gr\xc3\xb6\xc3\x9f"
           "e",
           "\xe2\x82\xac 5"}}},
        {"smplLoopsAreRegions",
         WavBuilder()
             .Fmt(stereo16)
             .Data(8000)
             .Chunk("cue ", CueBody({{1, 100}, {2, 5000}}))
             .Chunk("LIST", AdtlBody({LablEntry(1, "Loop A"), LablEntry(2, "Hit")}))
             .Chunk("smpl", SmplBody({{1, 100, 900}, {0, 2000, 3000}}))
             .Build(),
         {{100, 900, "Loop A", ""}, {2000, 3000, "", ""}, {5000, 5000, "Hit", ""}}},
        {"rf64",
         WavBuilder()
             .Rf64()
             .Fmt(stereo16)
             .Data(8000)
             .Chunk("cue ", CueBody({{1, 7999}}))
             .Chunk("LIST", AdtlBody({LablEntry(1, "Last")}))
             .Build(),
         {{7999, 7999, "Last", ""}}},
        {"aBlockFormatsMarkerStartsItsBlock",
         WavBuilder()
             .Chunk("fmt ", test::ImaAdpcmFmt())
             .Chunk("fact", Fact(505 * 10))
             .Chunk("data", Bytes(std::size_t{256} * 10, 0x11))
             .Chunk("cue ", CueBody({{1, 3600}}))
             .Build(),
         {{3535, 3535, "", ""}}},
    };
}

// The generator replaces GoogleTest's index suffix with the case's name, which must therefore be
// unique within the list.
INSTANTIATE_TEST_SUITE_P(Writers, MarkerDialectTest, ::testing::ValuesIn(Dialects()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MarkerReaderTest, WhatCanNotBePlacedIsPassedOverWithANote) {
    // The data holds 8000 frames. Cue 2 at 9000 lies outside it, cue 3 refers to a chunk other
    // than the data, and label 9 has no cue. Cue 4 starts inside, but its region would end at 7000
    // + 2000 = 9000; it is dropped whole, neither shortened nor kept as a point. The loop also
    // ends at 9000.
    const Bytes wav =
        WavBuilder()
            .Fmt(PcmFormat{2, 8000, 16})
            .Data(8000)
            .Chunk("cue ", CueBody({{1, 1000}, {2, 9000}, {3, 2000, "slnt"}, {4, 7000}}))
            .Chunk("LIST",
                   AdtlBody({LablEntry(1, "kept"), LablEntry(9, "orphan"), LtxtEntry(4, 2000)}))
            .Chunk("smpl", SmplBody({{0, 6000, 9000}}))
            .Build();
    const Read read = ReadOf(wav);
    EXPECT_EQ(read.markers.markers, (std::vector<WavMarker>{{1000, 1000, "kept", ""}}));
    // The loop below indexes the notes, so a wrong count has to stop the test here.
    ASSERT_EQ(read.markers.notes.size(), 5U);
    // Fragments are matched by position, which fixes the order of the notes as well as their
    // subjects, yet leaves the rest of the wording free.
    const std::vector<std::string> about = {"outside the data", "'slnt'",
                                            "'labl' names cue point 9", "does not lie inside",
                                            "runs past the end"};
    for (std::size_t i = 0; i < about.size(); ++i) {
        EXPECT_NE(read.markers.notes[i].find(about[i]), std::string::npos) << read.markers.notes[i];
    }
}

// --- Writing ----------------------------------------------------------------------------------

// A file in memory whose call number failAt (writes, flushes and truncations counted from 0)
// fails; a failing write leaves the first half of its bytes, as a torn write would.
class FailingMarkerFile final : public MarkerFile {
  public:
    // Calls are counted from 0, so a failAt of -1 is never reached and the file works throughout.
    FailingMarkerFile(Bytes bytes, int failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}

    // Reads are neither counted nor made to fail, so failAt numbers only the calls that change or
    // flush the file. A read at or past the end gives 0 bytes, and one that crosses the end gives
    // the bytes up to it.
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override {
        if (offset >= Size()) {
            return 0;
        }
        const auto got =
            std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_.data() + offset, got);
        return static_cast<std::int64_t>(got);
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    int SystemError() const override { return EIO; }
    bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) override {
        // Asked exactly once per call, since asking also advances the counter.
        const bool fails = Fails();
        // A failing write of 8 bytes still puts down the first 4. The file grows only as far as
        // those bytes reach, so a torn append leaves a file that is longer than before but
        // incomplete.
        const std::size_t put = fails ? size / 2 : size;
        const auto at = static_cast<std::size_t>(offset);
        if (bytes_.size() < at + put) {
            bytes_.resize(at + put);
        }
        std::memcpy(bytes_.data() + at, buffer, put);
        return !fails;
    }
    bool Sync() override { return !Fails(); }
    bool Truncate(std::int64_t size) override {
        // A failing truncation leaves the size untouched, unlike a failing write, which leaves
        // part of its work behind.
        if (Fails()) {
            return false;
        }
        bytes_.resize(static_cast<std::size_t>(size));
        return true;
    }

    const Bytes& Bytes_() const { return bytes_; }
    int Calls() const { return calls_; }

  private:
    // The count goes up whether or not the call fails, so just one call fails and later ones would
    // succeed again. After a run without a failure, calls_ is the number of places where one can
    // be injected.
    bool Fails() { return calls_++ == failAt_; }
    Bytes bytes_;
    int failAt_;
    int calls_ = 0;
};

// Writes markers into wav through a file that fails at call failAt (never for -1).
Bytes Written(const Bytes& wav, const std::vector<WavMarker>& markers, int failAt = -1,
              int* calls = nullptr) {
    const Read before = ReadOf(wav);
    FailingMarkerFile file(wav, failAt);
    // The plan is made from the old file's layout and markers and its size before anything is
    // written.
    const MarkerWritePlan plan =
        PlanMarkerWrite(before.layout, before.markers, markers, file.Size());
    EXPECT_TRUE(plan.refusal.empty()) << plan.refusal;
    // Success is expected exactly when no failure was asked for. A failAt at or beyond the number
    // of calls would never strike and would trip this check, so callers stay below the count.
    EXPECT_EQ(ApplyMarkerWrites(file, plan), failAt < 0);
    if (calls != nullptr) {
        *calls = file.Calls();
    }
    // Returned after a failure too: these are the bytes that an interrupted write leaves behind.
    return file.Bytes_();
}

// Takes the bounds from the given reading, so two files can be compared even if their data ended
// at different offsets.
Bytes SamplesOf(const Bytes& wav, const Read& read) {
    return Bytes(wav.begin() + read.layout.nHeaderSize, wav.begin() + read.dataEnd);
}

struct WriteCase {
    const char* name;
    Bytes wav;
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class MarkerWriteTest : public ::testing::TestWithParam<WriteCase> {};

// A point and a region with a non-ASCII label. The frames 1010, 2020 and 6060 are 2, 4 and 12
// times 505, so they are block starts in the block format case too, and all lie within the
// shortest data of the write cases, 8000 frames.
const std::vector<WavMarker> kNewMarkers = {{1010, 1010, "Intro", "from the top"},
                                            {2020, 6060, "Verse \xc3\xa9t\xc3\xa9", ""}};

TEST_P(MarkerWriteTest, AFailureAtEachWriteLeavesTheOldOrTheNewMarkers) {
    const Bytes& wav = GetParam().wav;
    const Read old = ReadOf(wav);
    // The empty list covers clearing the markers, which must survive an interruption just as
    // replacing them does.
    for (const std::vector<WavMarker>& wanted : {kNewMarkers, std::vector<WavMarker>{}}) {
        // The uninterrupted result is the reference for "new" below, which also holds for formats
        // whose frames are moved to a block start.
        const Read done = ReadOf(Written(wav, wanted));
        // A block format's markers start at their block.
        EXPECT_EQ(done.markers.markers.size(), wanted.size());
        EXPECT_TRUE(done.markers.notes.empty());
        int calls = 0;
        (void)Written(wav, wanted, -1, &calls);
        // The clean run above has counted the calls, so each write, flush and truncation fails
        // once. Every round starts from the original file, not from what the round before left.
        for (int failAt = 0; failAt < calls; ++failAt) {
            SCOPED_TRACE("failing call " + std::to_string(failAt));
            const Bytes after = Written(wav, wanted, failAt);
            const Read read = ReadOf(after);
            EXPECT_EQ(read.layout.nHeaderSize, old.layout.nHeaderSize);
            EXPECT_EQ(SamplesOf(after, read), SamplesOf(wav, old));
            EXPECT_TRUE(read.markers.map.whole);
            // A mixture of both lists, or an empty list where neither is empty, fails here. The
            // header size and the samples are compared with the old file alone, because they may
            // not change in either outcome.
            EXPECT_TRUE(read.markers.markers == old.markers.markers ||
                        read.markers.markers == done.markers.markers);
        }
    }
}

TEST_P(MarkerWriteTest, TheSamplesStayWhereTheyWereAndTheMarkersReadBack) {
    const Bytes& wav = GetParam().wav;
    const Read old = ReadOf(wav);
    const Bytes once = Written(wav, kNewMarkers);
    const Read read = ReadOf(once);
    EXPECT_EQ(read.layout.nHeaderSize, old.layout.nHeaderSize);
    EXPECT_EQ(SamplesOf(once, read), SamplesOf(wav, old));
    // With more than one frame per block the frames may be moved, so only formats with one frame
    // per block are compared exactly.
    if (FramesPerBlock(old.layout) == 1) {
        EXPECT_EQ(read.markers.markers, kNewMarkers);
    }
    // Written again and cleared.
    const Bytes twice = Written(once, kNewMarkers);
    // The writer must also cope with the chunks it laid out itself, and writing the same markers
    // again must change nothing that is read.
    EXPECT_EQ(ReadOf(twice).markers.markers, read.markers.markers);
    EXPECT_EQ(ReadOf(Written(twice, {})).markers.markers, std::vector<WavMarker>{});
}

std::vector<WriteCase> WriteCases() {
    const PcmFormat stereo16{2, 8000, 16};
    // The cases vary where the old markers stand and what surrounds them. 8001 frames of 8-bit
    // mono are 8001 bytes, so that data needs a pad byte before the chunks that follow. The iXML
    // chunk takes 8 + 7 = 15 bytes and shifts everything after it by an odd amount. The block
    // format case holds 16 blocks of 256 bytes with 505 frames each, 8080 frames in all.
    return {
        {"markersBeforeTheData", WavBuilder()
                                     .Fmt(stereo16)
                                     .Chunk("cue ", CueBody({{1, 100}}))
                                     .Chunk("LIST", AdtlBody({LablEntry(1, "old")}))
                                     .Data(8000)
                                     .Build()},
        {"markersAndLoopsAfterOddData",
         WavBuilder()
             .Fmt(PcmFormat{1, 8000, 8})
             .Data(8001)
             .Chunk("cue ", CueBody({{1, 100}, {2, 300}}))
             .Chunk("list", AdtlBody({LablEntry(1, "old"), LtxtEntry(2, 50)}))
             .Chunk("smpl", SmplBody({{1, 100, 200}}))
             .Build()},
        {"noMarkersYet", WavBuilder().Fmt(PcmFormat{2, 48000, 24}).Data(8000).Build()},
        // An odd chunk without its pad byte puts the data, and the end of the list, at odd
        // offsets: the new chunks follow without a pad byte of their own.
        {"chunksAtOddOffsets", WavBuilder()
                                   .Fmt(stereo16)
                                   .UnpaddedChunk("iXML", Bytes(7, 'x'))
                                   .Data(8000)
                                   .Chunk("cue ", CueBody({{1, 100}}))
                                   .Build()},
        {"rf64", WavBuilder()
                     .Rf64("BW64")
                     .Fmt(stereo16)
                     .Data(8000)
                     .Chunk("cue ", CueBody({{1, 100}}))
                     .Build()},
        {"blockFormat", WavBuilder()
                            .Chunk("fmt ", test::ImaAdpcmFmt())
                            .Chunk("fact", Fact(505 * 16))
                            .Chunk("data", Bytes(std::size_t{256} * 16, 0x11))
                            .Build()},
    };
}

INSTANTIATE_TEST_SUITE_P(Layouts, MarkerWriteTest, ::testing::ValuesIn(WriteCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MarkerWriteTest, AFileThatEndsInsideItsLastChunkIsRefused) {
    Bytes wav = WavBuilder()
                    .Fmt(PcmFormat{2, 8000, 16})
                    .Data(800)
                    .Chunk("cue ", CueBody({{1, 100}}))
                    .Build();
    // The size fields still count this byte, so the chunk list claims more than the file holds.
    wav.pop_back();  // the cue chunk's last byte
    const Read read = ReadOf(wav);
    const MarkerWritePlan plan = PlanMarkerWrite(read.layout, read.markers, kNewMarkers,
                                                 static_cast<std::int64_t>(wav.size()));
    EXPECT_NE(plan.refusal.find("do not reach the end"), std::string::npos) << plan.refusal;
    // A refused plan carries no steps, so nothing in it could touch the file.
    EXPECT_TRUE(plan.steps.empty());
}

TEST(MarkerWriteTest, ASourceOfUnknownDataSizeIsRefused) {
    // The data size field says 0 although samples follow it.
    const Bytes wav = WavBuilder().Fmt(PcmFormat{2, 8000, 16}).Data(800).DataSizeField(0).Build();
    const Read read = ReadOf(wav);
    const MarkerWritePlan plan = PlanMarkerWrite(read.layout, read.markers, kNewMarkers,
                                                 static_cast<std::int64_t>(wav.size()));
    // The reason must differ from that of a cut-off file, so the test looks for its own wording.
    EXPECT_NE(plan.refusal.find("not known"), std::string::npos);
    EXPECT_TRUE(plan.steps.empty());
}

}  // namespace
}  // namespace korvane
