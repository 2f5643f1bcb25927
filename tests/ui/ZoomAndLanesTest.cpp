// The window's zoom commands and the names of the waveform's lanes, on the headless platform.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/WavFixtures.h"
#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

constexpr std::uint32_t kSampleRate = 44100;
constexpr std::int64_t kRate = kSampleRate;
// At 44100 Hz these 4410 frames last a tenth of a second, the same length OpenMade gives the fake
// media file.
constexpr std::uint32_t kFrames = 4410;

class ZoomAndLanesTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }

    // Writes the bytes to disk and registers the same path with the fake media before opening it.
    // A failed ASSERT_EQ returns from this helper only, so the calling test is marked failed but
    // runs on to its next line.
    void OpenMade(const std::string& name, const Bytes& wav) {
        const std::filesystem::path path = temp / name;
        WriteFile(path, wav);
        media.AddFile(path.string(), fakes::FakeMediaFile{kUnitsPerSecond / 10});
        dlg->OpenSourceFile(path.string());
        ASSERT_EQ(dlg->Source().Path(), path.string());
    }
};

TEST_F(ZoomAndLanesTest, TheCommandsZoomToTheSelectionFitAndStep) {
    dlg->OnZoomIn();  // no file: nothing to do
    dlg->OnZoomToSelection();
    LoadTenSecondSource();
    const WaveformController& wave = *dlg->Waveform();
    dlg->OnZoomToSelection();  // no selection: the whole file stays
    EXPECT_EQ(wave.EndFrame() - wave.FirstFrame(), 10 * kRate);

    dlg->OnWaveSpan(2 * kRate, 3 * kRate);
    dlg->OnZoomToSelection();
    // The selection from 2 s to 3 s is frames 88200 to 132300, and the view must take exactly
    // those bounds.
    EXPECT_EQ(wave.FirstFrame(), 2 * kRate);
    EXPECT_EQ(wave.EndFrame(), 3 * kRate);
    EXPECT_EQ(window->waveform.span, (PixelSpan{0, 1000}));
    dlg->OnZoomOut();
    // Only a wider view is asked of zooming out; the zoom in after it must then come back to
    // exactly one second.
    EXPECT_GT(wave.EndFrame() - wave.FirstFrame(), kRate);
    dlg->OnZoomIn();
    EXPECT_EQ(wave.EndFrame() - wave.FirstFrame(), kRate);
    dlg->OnZoomFit();
    EXPECT_EQ(wave.FirstFrame(), 0);
    EXPECT_EQ(wave.EndFrame(), 10 * kRate);
}

TEST_F(ZoomAndLanesTest, TheScanStatusEmptiesOnceTheSummaryIsWhole) {
    LoadTenSecondSource();
    // Each round advances the event time by one grow period and sleeps for a real millisecond. The
    // cap of 5000 rounds ends the wait if the summary never completes, and the assertion below
    // then fails.
    for (int i = 0; i < 5000 && !dlg->Waveform()->HasWholeSummary(); ++i) {
        events.Advance(WaveformController::kGrowPeriodMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(dlg->Waveform()->HasWholeSummary());
    EXPECT_EQ(window->Status(StatusField::Scan), "");
}

// An extensible file names its lanes by its speakers, the iXML's tracks come before them, and a
// plain file is left and right, or mono.
TEST_F(ZoomAndLanesTest, LanesAreNamedByTheTracksOrTheSpeakers) {
    const PcmFormat surround{6, kSampleRate, 16, 1};
    Bytes wav = WavBuilder().Fmt(surround, 40).Data(kFrames).Build();
    // The RIFF header (12 bytes) and the chunk header (8) put the fmt body at byte 20, and the
    // channel mask lies 20 bytes into it. 0x60F sets bits 0 to 3, 9 and 10: six speakers for six
    // channels.
    WriteLe32(wav, 20 + 20, 0x60F);  // FL FR FC LFE SL SR
    OpenMade("Surround.wav", wav);
    EXPECT_EQ(window->waveform.laneNames,
              (std::vector<std::string>{"FL", "FR", "FC", "LFE", "SL", "SR"}));

    // Track 2 is left out on purpose of the count of 3, so its lane must fall back to "Channel 2",
    // and "Lav 2" must land on lane 3 by its index, not by its place in the list.
    const std::string xml =
        "<BWFXML><TRACK_LIST><TRACK_COUNT>3</TRACK_COUNT>"
        "<TRACK><INTERLEAVE_INDEX>1</INTERLEAVE_INDEX><NAME>Boom</NAME></TRACK>"
        "<TRACK><INTERLEAVE_INDEX>3</INTERLEAVE_INDEX><NAME>Lav 2</NAME></TRACK>"
        "</TRACK_LIST></BWFXML>";
    const PcmFormat poly{3, kSampleRate, 24, 1};
    OpenMade(
        "Take.wav",
        WavBuilder().Fmt(poly).Chunk("iXML", Bytes(xml.begin(), xml.end())).Data(kFrames).Build());
    EXPECT_EQ(window->waveform.laneNames, (std::vector<std::string>{"Boom", "Channel 2", "Lav 2"}));

    OpenMade("Stereo.wav", MakeCanonicalWav(PcmFormat{2, kSampleRate, 16, 1}, kFrames));
    EXPECT_EQ(window->waveform.laneNames, (std::vector<std::string>{"FL", "FR"}));
    OpenMade("Mono.wav", MakeCanonicalWav(PcmFormat{1, kSampleRate, 16, 1}, kFrames));
    EXPECT_EQ(window->waveform.laneNames, std::vector<std::string>{"Mono"});
    dlg->OnCloseFile();
    EXPECT_TRUE(window->waveform.laneNames.empty());
}

}  // namespace
}  // namespace korvane::test
