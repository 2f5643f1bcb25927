// Opening a source through "Open WAV" and closing it again, on the headless platform with the
// real player on the fake media graph.

#include <algorithm>
#include <filesystem>

#include "engine/Messages.h"
#include "tests/fakes/FakeAudioDecoders.h"
#include "tests/fakes/FakeSilenceDialog.h"
#include "tests/ui/SourceFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;
using fakes::MediaStep;
namespace fs = std::filesystem;

constexpr const char* kCannotPlay =
    "Cannot play the file.  The file is either corrupt or\nthe player does not support the "
    "format you are trying to play.\nIf you want more decoders, please visit our website.";

// A file with a LIST chunk before its data, of 8 frames of 6 bytes, in a format whose length only
// the media graph can tell.
WavBuilder ListChunkBuilder() {
    WavBuilder builder;
    builder.Fmt(PcmFormat{3, 8000, 16, 0x22}).Chunk("LIST", Bytes(4, 'x')).Data(8);
    return builder;
}
// Its bytes, with no byte rate: the file does not give its length.
Bytes ListChunkWav() {
    Bytes wav = ListChunkBuilder().Build();
    WriteLe32(wav, 28, 0);
    return wav;
}

// Everything that says which file is open.
struct OpenFile {
    std::string path;
    std::string title;
    std::string label;
    std::int64_t fileSize = 0;
    std::int64_t headerSize = 0;
    std::int32_t blockAlign = 0;
    std::int64_t duration = 0;
    int totalSeconds = 0;
    const CMediaPlayer* player = nullptr;
    std::string playerFile;
    bool operator==(const OpenFile&) const = default;
    friend void PrintTo(const OpenFile& f, std::ostream* os) {
        *os << "{" << f.path << ", " << f.title << ", " << f.label << ", size " << f.fileSize
            << ", header " << f.headerSize << ", block " << f.blockAlign << ", " << f.duration
            << ", " << f.totalSeconds << " s, player " << f.player << " for " << f.playerFile
            << "}";
    }
};

class OpenCloseTest : public SourceFixture {
  protected:
    OpenFile Snapshot() const {
        return OpenFile{dlg->Source().Path(),
                        dlg->Source().Title(),
                        window->GetItemText(IDC_TITLE),
                        dlg->Source().Layout().nFileSize,
                        dlg->Source().Layout().nHeaderSize,
                        dlg->Source().Layout().nBlockAlign,
                        dlg->Source().Length(),
                        dlg->Source().TotalSeconds(),
                        dlg->Player(),
                        dlg->Player() != nullptr ? dlg->Player()->FileName() : std::string()};
    }
};

TEST_F(OpenCloseTest, OpenShowsTheNameAndLengthAndMakesAPlayerForTheFile) {
    const std::string path = AddSource("song.wav", 3725 * kSecond + 9'000'000);
    Type(IDC_START_MINUTE, "42");  // typed but never taken by a command
    ChooseAndOpen(path);

    ASSERT_EQ(choosers.openRequests.size(), 1u);
    const FileChooserRequest& request = choosers.openRequests[0];
    EXPECT_EQ(request.owner, dlg->OwnerWindow());
    EXPECT_EQ(request.title, "Select WAV file");
    EXPECT_EQ(request.filterName, "WAV File(*.wav)");
    EXPECT_EQ(request.filterPattern, "*.wav");
    EXPECT_EQ(request.initialName, "");
    EXPECT_EQ(request.initialFolder, "");

    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Snapshot(), (OpenFile{path, "song.wav  (01:02:05)", "song.wav  (01:02:05)", 1'764'044,
                                    44, 4, 3725 * kSecond + 9'000'000, 3725, dlg->Player(), path}));
    ASSERT_NE(dlg->Player(), nullptr);
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_STOPPED);
    EXPECT_EQ(media.LastSession()->Path(), path);
    EXPECT_EQ(window->GetItemText(IDC_START_MINUTE), "0");

    // The dialog starts from the open file next time.
    Click(IDC_OPEN_WAV);
    EXPECT_EQ(choosers.openRequests.back().initialName, path);
}

struct TitleCase {
    std::int64_t length;
    const char* title;
};

class OpenTitleTest : public OpenCloseTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(OpenTitleTest, TheTitleShowsWholeHoursMinutesAndSeconds) {
    OpenSource("song.wav", GetParam().length);
    EXPECT_EQ(window->GetItemText(IDC_TITLE), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Lengths, OpenTitleTest,
                         ::testing::Values(TitleCase{3725 * kSecond, "song.wav  (01:02:05)"},
                                           TitleCase{360'000 * kSecond, "song.wav  (100:00:00)"},
                                           TitleCase{kSecond / 2, "song.wav  (00:00:00)"},
                                           TitleCase{60 * kSecond - 1, "song.wav  (00:00:59)"},
                                           TitleCase{1, "song.wav  (00:00:00)"}));

TEST_F(OpenCloseTest, APcmSourceBeyondTwoGibibytesGetsItsLengthFromItsOwnBytes) {
    // Three and a half hours of 16-bit stereo, sparse: GStreamer's WAV parser would stop at 2 GiB
    // and measure 03:22:53.
    const std::uint32_t dataSize = 12'600U * 176'400U;
    Bytes header = MakeTenSecondWav();
    header.resize(44);
    WriteLe32(header, 4, dataSize + 36);
    WriteLe32(header, 40, dataSize);
    const std::string path = AddSource("long.wav", 12'173 * kSecond, header);
    fs::resize_file(path, 44 + std::uintmax_t{dataSize});
    ChooseAndOpen(path);
    EXPECT_EQ(dlg->Source().Title(), "long.wav  (03:30:00)");
    EXPECT_EQ(dlg->Source().Length(), 12'600 * kSecond);
    EXPECT_EQ(dlg->Source().TotalSeconds(), 12'600);
}

TEST_F(OpenCloseTest, AnotherFileReplacesTheOpenOneOnlyOnceItsPlayerIsOpen) {
    const std::string first = OpenSource("first.wav", 180 * kSecond);
    Click(IDC_PLAY);
    events.Advance(90'000);
    EXPECT_EQ(Readout(), "00:01:30");
    EXPECT_EQ(Thumb(), 300);
    const int oldGraph = media.LastSession()->Serial();
    media.ClearCalls();

    const WavBuilder layout = ListChunkBuilder();
    const std::string second = OpenSource("second.wav", 5 * kSecond, ListChunkWav());
    EXPECT_EQ(Snapshot(), (OpenFile{second, "second.wav  (00:00:05)", "second.wav  (00:00:05)",
                                    static_cast<std::int64_t>(layout.Build().size()),
                                    static_cast<std::int64_t>(layout.DataOffset()), 6, 5 * kSecond,
                                    5, dlg->Player(), second}));
    EXPECT_EQ(dlg->Source().Layout().nDataEnd, static_cast<std::int64_t>(layout.DataEnd()));
    // The new graph was built before the old one was stopped and let go.
    std::size_t rendered = 0;
    std::size_t oldStopped = 0;
    for (std::size_t i = 0; i < media.Calls().size(); ++i) {
        const fakes::MediaCall& call = media.Calls()[i];
        if (call.step == MediaStep::Open && rendered == 0) {
            rendered = i + 1;
        }
        if (call.step == MediaStep::Stop && call.session == oldGraph && oldStopped == 0) {
            oldStopped = i + 1;
        }
    }
    EXPECT_NE(rendered, 0u);
    EXPECT_GT(oldStopped, rendered);
    EXPECT_EQ(media.Session(oldGraph), nullptr);
    EXPECT_EQ(media.LiveSessions(), 1);

    // The slider and the readout are back at 0 at once.
    EXPECT_EQ(Thumb(), 0);
    EXPECT_EQ(Readout(), "00:00:00");
}

TEST_F(OpenCloseTest, OpeningTheSameFileAgainGivesANewPlayerAndNoSelection) {
    const std::string path = OpenSource("song.wav", 60 * kSecond);
    const CMediaPlayer* first = dlg->Player();
    Type(IDC_START_SECOND, "7");
    Type(IDC_END_SECOND, "9");
    ASSERT_TRUE(dlg->UpdateData(true));
    ChooseAndOpen(path);
    EXPECT_NE(dlg->Player(), first);
    EXPECT_EQ(dlg->Player()->FileName(), path);
    EXPECT_EQ(media.LiveSessions(), 1);
    // The selection belongs to the file as it was opened: the new open starts with none.
    EXPECT_EQ(window->GetItemText(IDC_START_SECOND), "0");
    EXPECT_EQ(window->GetItemText(IDC_END_SECOND), "0");
    EXPECT_EQ(dlg->Selection(), std::nullopt);
}

TEST_F(OpenCloseTest, CancellingTheDialogChangesNothingAndPlaybackGoesOn) {
    const std::string path = OpenSource("song.wav", 60 * kSecond);
    Click(IDC_PLAY);
    events.Advance(2000);
    const OpenFile before = Snapshot();
    const int measured = media.Count(MediaStep::MeasureLength);

    Click(IDC_OPEN_WAV);  // no answer queued: the user cancels
    EXPECT_EQ(choosers.openRequests.back().initialName, path);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(media.Count(MediaStep::MeasureLength), measured);
    EXPECT_EQ(media.LastSession()->State(), fakes::RunState::Running);
    events.Advance(1000);
    EXPECT_EQ(Readout(), "00:00:03");
}

// The start of an MP3 file (an ID3 tag, then frame headers), whatever it is named.
Bytes Mp3Bytes() {
    Bytes mp3(4000, 0xFB);
    const Bytes id3{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    std::copy(id3.begin(), id3.end(), mp3.begin());
    return mp3;
}

// Each way an open can fail, in the order the steps run.
enum class Failure { LayoutRefused, NotWav, LengthUnknown, LengthZero, PlayerCannotOpen };

struct FailureCase {
    const char* name;
    Failure failure;
    const char* text;
    const char* caption;  // empty: the application's name
    bool ownedByWindow;
    BoxIcon icon;
    bool playerMade;  // the failed open got as far as making a player
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class OpenFailureTest : public OpenCloseTest, public ::testing::WithParamInterface<FailureCase> {
  protected:
    // Prepares the next open to fail as the case says; returns the file to choose.
    std::string FailingSource(const std::string& name) {
        switch (GetParam().failure) {
            // Refused as WAV files and not played either: the service can not tell their length.
            case Failure::LayoutRefused:
                return AddSource(name, std::nullopt, Bytes(8, 'R'));
            case Failure::NotWav:
                return AddSource(name, std::nullopt, Mp3Bytes());
            case Failure::LengthUnknown:
                return AddSource(name, std::nullopt);
            case Failure::LengthZero:
                return AddSource(name, 0);
            case Failure::PlayerCannotOpen:
                media.Fail(MediaStep::Open, 1);
                return AddSource(name, 10 * kSecond);
        }
        return {};
    }
    void ExpectTheBoxOnly() {
        const FailureCase& c = GetParam();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        // The file it is about may follow on a second line.
        const std::string& text = boxes.Last().text;
        const std::string expected = c.text;
        EXPECT_EQ(text.substr(0, expected.size()), expected);
        EXPECT_TRUE(text.size() == expected.size() || text[expected.size()] == '\n') << text;
        EXPECT_EQ(boxes.Last().caption, *c.caption != '\0' ? c.caption : "korvane");
        EXPECT_EQ(boxes.Last().owner, c.ownedByWindow ? dlg->OwnerWindow() : nullptr);
        EXPECT_EQ(boxes.Last().icon, c.icon);
        EXPECT_EQ(boxes.Last().buttons, BoxButtons::Ok);
        boxes.Clear();
    }
};

TEST_P(OpenFailureTest, WithNoFileOpenNothingIsOpenAfterwards) {
    window->SetSeekPos(200);  // moved by the user with nothing open
    ChooseAndOpen(FailingSource("bad.wav"));
    ExpectTheBoxOnly();
    EXPECT_EQ(Snapshot().path, "");
    EXPECT_EQ(Snapshot().title, "");
    EXPECT_EQ(Snapshot().label, "");
    EXPECT_EQ(dlg->Player(), nullptr);
    EXPECT_EQ(media.Count(MediaStep::Open), GetParam().playerMade ? 1 : 0);
    EXPECT_EQ(media.LiveSessions(), 0);
    // A player that could not open leaves no player and the slider at 0, as closing one does;
    // the earlier failures end before any player is made and leave the slider alone.
    EXPECT_EQ(Thumb(), GetParam().playerMade ? 0 : 200);
    // The cut commands see no source.
    Click(IDC_START_BY_SAMPLE);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please open a WAV file first!"});
}

TEST_P(OpenFailureTest, TheFileThatWasOpenStaysFullyOpenAndPlaying) {
    OpenSource("good.wav", 60 * kSecond, ListChunkWav());
    Click(IDC_PLAY);
    events.Advance(3000);
    const OpenFile before = Snapshot();
    const int sessions = media.SessionsOpened();
    const int opens = media.Count(MediaStep::Open);
    Type(IDC_START_SECOND, "12");  // typed, not yet taken

    ChooseAndOpen(FailingSource("bad.wav"));
    ExpectTheBoxOnly();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(media.SessionsOpened(), sessions);
    EXPECT_EQ(media.Count(MediaStep::Open), opens + (GetParam().playerMade ? 1 : 0));
    EXPECT_EQ(media.LiveSessions(), 1);
    EXPECT_EQ(window->GetItemText(IDC_START_SECOND), "12");

    // The old player plays on and its ticks still reach the window.
    ASSERT_NE(media.Session(sessions), nullptr);
    EXPECT_EQ(media.Session(sessions)->State(), fakes::RunState::Running);
    events.Advance(1000);
    EXPECT_EQ(Readout(), "00:00:04");
    EXPECT_EQ(Thumb(), 40);
    // The next dialog starts from the file that is open.
    Click(IDC_OPEN_WAV);
    EXPECT_EQ(choosers.openRequests.back().initialName, before.path);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFailureTest,
    ::testing::Values(FailureCase{"LayoutRefused", Failure::LayoutRefused, msg::kWavSizeNotRight,
                                  "Error", true, BoxIcon::None, false},
                      FailureCase{"NotWav", Failure::NotWav, msg::kNotWav, "Error", true,
                                  BoxIcon::None, false},
                      FailureCase{"LengthUnknown", Failure::LengthUnknown,
                                  msg::kCanNotOpenTotalTime, "", true, BoxIcon::Exclamation, false},
                      FailureCase{"LengthZero", Failure::LengthZero, msg::kCanNotOpenTotalTime, "",
                                  true, BoxIcon::Exclamation, false},
                      FailureCase{"PlayerCannotOpen", Failure::PlayerCannotOpen, kCannotPlay,
                                  "Error", false, BoxIcon::None, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A file the window does not cut but the service plays opens for listening and watching: its name
// and length, a player for it by its path (the service's own parser and decoders), the transport,
// and a waveform from the decoder. Whatever would cut it or write into it refuses it, with why.
TEST_F(OpenCloseTest, AFileThatIsNotAWavOpensForListeningAndEveryCutRefusesIt) {
    Bytes ogg(3000, 0x5A);
    const Bytes oggHead{'O', 'g', 'g', 'S', 0, 2};
    std::copy(oggHead.begin(), oggHead.end(), ogg.begin());
    WavBuilder mp3InWav;
    mp3InWav.Fmt(PcmFormat{2, 44100, 16, 0x55}).Data(2000);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;  // the box's second line begins so
    };
    const Case cases[] = {
        {"clip.ogg", ogg, "It is not a RIFF, RF64 or BW64 WAVE file."},
        {"renamed.wav", Mp3Bytes(), "It is not a RIFF, RF64 or BW64 WAVE file."},
        {"mp3inside.wav", mp3InWav.Build(), "The WAV file holds MP3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        const std::string path = AddSource(c.name, 10 * kSecond, c.bytes);
        ChooseAndOpen(path);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(dlg->Source().Path(), path);
        EXPECT_EQ(window->GetItemText(IDC_TITLE), std::string(c.name) + "  (00:00:10)");
        ASSERT_NE(dlg->Player(), nullptr);
        ASSERT_FALSE(decoders.Requests().empty());
        EXPECT_EQ(decoders.Requests().back().source.path, path);
        EXPECT_FALSE(decoders.Requests().back().source.samples.has_value());

        Click(IDC_PLAY);
        events.Advance(2000);
        EXPECT_EQ(Readout(), "00:00:02");
        Click(IDC_STOP);

        const auto entries = std::distance(fs::directory_iterator(temp.path()), {});
        for (int id :
             {IDC_START_BY_SAMPLE, IDC_START_BY_SIZE, IDC_START_BY_TIME, IDC_START_BY_MARKS,
              IDC_FIND_SILENCES, IDC_SAVE_MARKS, IDC_SAVE_MARKS_COPY}) {
            SCOPED_TRACE(id);
            boxes.Clear();
            Click(id);
            ASSERT_EQ(boxes.Shown().size(), 1U);
            const std::string expected =
                std::string("The file is not a WAV file, it can not be cut!\n") + c.reason;
            EXPECT_EQ(boxes.Last().text.substr(0, expected.size()), expected);
            EXPECT_EQ(boxes.Last().owner, dlg->OwnerWindow());
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), {}), entries);
        EXPECT_EQ(ReadFile(path), c.bytes);
    }
    // A WAV opened next is cut again.
    OpenSource("song.wav", 10 * kSecond, MakeTenSecondWav());
    EXPECT_FALSE(dlg->Source().NotCuttable());
}

// A media service that lets the file go away while it measures it.
class VanishingMedia : public fakes::FakeMediaBackend {
  public:
    using FakeMediaBackend::FakeMediaBackend;
    std::string vanishing;
    std::optional<std::int64_t> MeasureLength(const std::string& path) override {
        const std::optional<std::int64_t> length = FakeMediaBackend::MeasureLength(path);
        if (path == vanishing) {
            fs::remove(path);
        }
        return length;
    }
};

TEST(OpenVanishingFileTest, AFileGoneAfterItsOpenIsCutFromTheOneDescriptorTakenThen) {
    TempFolder temp;
    fakes::FakeBoxes boxes;
    fakes::FakeChoosers choosers;
    fakes::FakeShell shell;
    fakes::FakeSettings settings;
    fakes::FakeWindowFactory windows;
    fakes::FakeEventLoop events;
    fakes::FakePreviewViews previews;
    VanishingMedia media{events};
    fakes::FakeSilenceDialogViews silenceDialogs;
    fakes::FakeAudioDecoders decoders;
    Platform platform{boxes,  choosers, shell, settings,       windows,
                      events, previews, media, silenceDialogs, decoders};
    CMainApp app{platform, [] { return std::string(kHome); }};
    CMainDlg dlg(platform, app);
    dlg.Create();

    const fs::path gone = temp / "gone.wav";
    const Bytes bytes = MakeCompressedTenSecondWav();
    WriteFile(gone, bytes);
    media.AddFile(gone.string(), fakes::FakeMediaFile{10 * kSecond});
    media.vanishing = gone.string();

    choosers.Pick(gone.string());
    dlg.OnOpenWav();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(dlg.Source().Title(), "gone.wav  (00:00:10)");
    EXPECT_EQ(dlg.Source().Layout().nFileSize, static_cast<std::int64_t>(bytes.size()));
    ASSERT_NE(dlg.Source().Wav(), nullptr);
    EXPECT_EQ(dlg.Source().Wav()->path, gone.string());

    // The pieces come from the bytes that were opened.
    windows.Find()->Type(IDC_END_SECOND, "10");
    windows.Find()->Type(IDC_OUTPUT_FILE, (temp / "all.wav").string());
    dlg.OnSplitBySample();
    FinishCut(dlg, events);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Splitting is done!"});
    const Bytes piece = ReadFile(temp / "all.wav");
    ASSERT_EQ(piece.size(), bytes.size());
    EXPECT_TRUE(std::equal(piece.begin() + 44, piece.end(), bytes.begin() + 44));

    dlg.OnCloseFile();
    EXPECT_EQ(dlg.Source().Wav(), nullptr);
}

// An IMA ADPCM file of 20.0 s (a fact chunk of 160,000 frames at 8 kHz, blocks of 505 frames in
// 256 bytes), which the media graph measures as 9.98 s.
Bytes TwentySecondImaAdpcm() {
    Bytes fmt;
    for (const std::uint32_t field : {0x0001'0011u, 8000u, 4055u, 0x0004'0100u, 0x01F9'0002u}) {
        AppendLe32(fmt, field);  // tag 0x11, mono; rate; byte rate; align 256, 4 bits; 505 frames
    }
    Bytes fact;
    AppendLe32(fact, 160'000);
    WavBuilder builder;
    builder.Chunk("fmt ", fmt)
        .Chunk("fact", fact)
        .Chunk("data", Bytes(std::size_t{317} * 256, 0x11));
    return builder.Build();
}

TEST_F(OpenCloseTest, AFileThatGivesItsLengthIsShownAndCutByItsOwnLength) {
    const std::string path = AddSource("ima.wav", 99'800'000, TwentySecondImaAdpcm());
    ChooseAndOpen(path);
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Last().text;
    EXPECT_EQ(dlg->Source().Title(), "ima.wav  (00:00:20)");
    EXPECT_EQ(dlg->Source().Length(), 20 * kSecond);
    EXPECT_EQ(dlg->Source().TotalSeconds(), 20);
    EXPECT_EQ(media.Count(MediaStep::MeasureLength), 0);
    // The player gets the blocks with their frames, so playback is timed by them, not by the
    // media graph's reading of the header.
    const std::vector<const fakes::MediaCall*> opens = media.CallsOf(MediaStep::Open);
    ASSERT_FALSE(opens.empty());
    ASSERT_TRUE(opens.back()->samples.has_value());
    const RawPcmSource& blocks = *opens.back()->samples;
    EXPECT_EQ(blocks.formatTag, kWaveFormatImaAdpcm);
    EXPECT_EQ(blocks.dataStart, 60u);
    EXPECT_EQ(blocks.dataEnd, 60u + 317 * 256);
    EXPECT_EQ(blocks.blockAlign, 256);
    EXPECT_EQ(blocks.framesPerBlock, 505u);
    EXPECT_EQ(blocks.frames, 160'000u);
    EXPECT_EQ(blocks.channels, 1);
    EXPECT_EQ(blocks.sampleRate, 8000u);

    // 2 to 4 s of 20: about 32 of the 317 blocks (of 9 s it would be about 70).
    const fs::path out = temp / "cut.wav";
    for (int id : {IDC_START_HOUR, IDC_START_MINUTE, IDC_END_HOUR, IDC_END_MINUTE}) {
        Type(id, "0");
    }
    Type(IDC_START_SECOND, "2");
    Type(IDC_END_SECOND, "4");
    Type(IDC_OUTPUT_FILE, out.string());
    Click(IDC_START_BY_SAMPLE);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Splitting is done!"});
    EXPECT_GE(fs::file_size(out), 31u * 256);
    EXPECT_LE(fs::file_size(out), 34u * 256 + 100);
}

enum class CloseBy { Button, PreviewWindow };

class CloseFileTest : public OpenCloseTest, public ::testing::WithParamInterface<CloseBy> {
  protected:
    void CloseFile() {
        if (GetParam() == CloseBy::Button || dlg->Player() == nullptr) {
            Click(IDC_CLOSE_FILE);
            return;
        }
        // The preview window's close box asks the main window to close the file, which it does
        // once the preview window's own event handling is over.
        ASSERT_NE(dlg->Player(), nullptr);
        auto* preview = static_cast<fakes::FakePreviewView*>(dlg->Player()->PreviewWindow());
        ASSERT_NE(preview, nullptr);
        preview->PressCloseBox();
        EXPECT_NE(dlg->Player(), nullptr);  // nothing happens before the event loop runs
        EXPECT_EQ(previews.LiveCount(), 1u);
        events.DeliverPosted();
        EXPECT_EQ(previews.LiveCount(), 0u);
    }
};

TEST_P(CloseFileTest, ClosingForgetsTheFileAndClearsTheTimesButNotTheOutputs) {
    OpenSource("song.wav", 180 * kSecond);
    Click(IDC_PLAY);
    events.Advance(90'000);
    Click(IDC_START_TIME);
    events.Advance(30'000);
    Click(IDC_END_TIME);
    Type(IDC_OUTPUT_FILE, "/out/piece.wav");
    Type(IDC_OUTPUT_FOLDER, "/out/pieces/");
    Type(IDC_SPLIT_SECONDS, "17");
    Type(IDC_SPLIT_COUNT, "5");
    dlg->UpdateData(true);
    ASSERT_EQ(Thumb(), 400);

    CloseFile();
    EXPECT_EQ(dlg->Player(), nullptr);
    EXPECT_EQ(media.LiveSessions(), 0);
    EXPECT_EQ(dlg->Source().Path(), "");
    EXPECT_EQ(dlg->Source().Title(), "");
    EXPECT_EQ(window->GetItemText(IDC_TITLE), "");
    for (int id : {IDC_START_HOUR, IDC_START_MINUTE, IDC_START_SECOND, IDC_END_HOUR, IDC_END_MINUTE,
                   IDC_END_SECOND}) {
        EXPECT_EQ(window->GetItemText(id), "0") << id;
    }
    EXPECT_EQ(Readout(), "00:00:00");
    EXPECT_EQ(Thumb(), 0);
    EXPECT_EQ(window->GetItemText(IDC_OUTPUT_FILE), "/out/piece.wav");
    EXPECT_EQ(window->GetItemText(IDC_SPLIT_COUNT), "5");
    EXPECT_EQ(window->GetItemText(IDC_SPLIT_SECONDS), "17");
    EXPECT_EQ(window->GetItemText(IDC_OUTPUT_FOLDER), "/out/pieces/");

    // No player is left to tick; a repaint keeps the readout at zero.
    events.Advance(3000);
    Paint();
    EXPECT_EQ(Readout(), "00:00:00");

    // With no file open a close only clears the fields again.
    Type(IDC_END_HOUR, "3");
    CloseFile();
    EXPECT_EQ(window->GetItemText(IDC_END_HOUR), "0");
    EXPECT_TRUE(boxes.Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseFileTest,
                         ::testing::Values(CloseBy::Button, CloseBy::PreviewWindow),
                         [](const auto& test) {
                             return test.param == CloseBy::Button ? "Button" : "PreviewWindow";
                         });

// "korvane FILE" and a file dropped onto the window hand a file over as "Open WAV" does.
enum class Route { Chooser, Dropped, StartUp };

struct RouteOutcome {
    std::string path;
    std::string title;
    std::string label;
    std::int64_t fileSize = 0;
    std::string playerFile;
    std::vector<std::string> boxes;  // text | caption | owned by the window
    bool operator==(const RouteOutcome&) const = default;
    friend void PrintTo(const RouteOutcome& o, std::ostream* os) {
        *os << "{" << o.path << ", " << o.title << ", " << o.label << ", " << o.fileSize << ", "
            << o.playerFile << ", " << ::testing::PrintToString(o.boxes) << "}";
    }
};

class OpenRouteTest : public OpenCloseTest {
  protected:
    RouteOutcome Outcome() const {
        RouteOutcome outcome{dlg->Source().Path(),
                             dlg->Source().Title(),
                             window->GetItemText(IDC_TITLE),
                             dlg->Source().Layout().nFileSize,
                             dlg->Player() != nullptr ? dlg->Player()->FileName() : std::string(),
                             {}};
        for (const fakes::FakeBoxes::Box& box : boxes.Shown()) {
            outcome.boxes.push_back(box.text + " | " + box.caption + " | " +
                                    (box.owner == dlg->OwnerWindow() ? "window" : "none"));
        }
        return outcome;
    }

    // Starts from no file open and hands path over by the route; what the window shows then.
    RouteOutcome OpenBy(Route route, const std::string& path) {
        Click(IDC_CLOSE_FILE);
        boxes.Clear();
        switch (route) {
            case Route::Chooser:
                ChooseAndOpen(path);
                return Outcome();
            case Route::Dropped:
                window->DropFile(path);
                return Outcome();
            case Route::StartUp: {
                // The whole modal run: the file opens from the loop, with the window up.
                RouteOutcome outcome;
                bool shownWhenOpened = false;
                app.SetStartupFile(path);
                windows.OnRun([&](fakes::FakeMainWindow& shown) {
                    shownWhenOpened = shown.shown;
                    events.DeliverPosted();
                    outcome = Outcome();
                });
                dlg->DoModal();
                EXPECT_TRUE(shownWhenOpened);
                app.SetStartupFile({});
                windows.OnRun([](fakes::FakeMainWindow&) {});
                dlg.reset();
                OpenWindow();
                return outcome;
            }
        }
        return {};
    }
};

TEST_F(OpenRouteTest, EveryRouteOpensTheSameFileOrShowsTheSameBoxes) {
    const std::string good = AddSource("song.wav", 10 * kSecond);
    const std::string notWav = AddSource("noise.wav", std::nullopt, Bytes(46, 'R'));
    const std::string missing = (temp / "missing.wav").string();
    const std::string unplayable = AddSource("mute.wav", std::nullopt);

    for (const std::string& path : {good, notWav, missing, unplayable}) {
        std::optional<RouteOutcome> chosen;
        if (path != missing) {
            chosen = OpenBy(Route::Chooser, path);
        }
        const RouteOutcome dropped = OpenBy(Route::Dropped, path);
        if (chosen) {
            EXPECT_EQ(dropped, *chosen) << path;
        }
        EXPECT_EQ(OpenBy(Route::StartUp, path), dropped) << path;
        if (path == good) {
            EXPECT_EQ(dropped.title, "song.wav  (00:00:10)");
            EXPECT_EQ(dropped.playerFile, good);
            EXPECT_TRUE(dropped.boxes.empty());
        } else {
            EXPECT_EQ(dropped.path, "") << path;
            EXPECT_EQ(dropped.boxes.size(), 1u) << path;
        }
    }
    // The open chooser does not take a file that does not exist: the user cancels.
    const RouteOutcome chosenMissing = OpenBy(Route::Chooser, missing);
    EXPECT_EQ(chosenMissing.path, "");
    EXPECT_TRUE(chosenMissing.boxes.empty());
}

TEST_F(OpenRouteTest, WithoutAStartUpFileTheWindowOpensNothing) {
    windows.OnRun([&](fakes::FakeMainWindow&) {
        EXPECT_EQ(events.DeliverPosted(), 0);
        EXPECT_EQ(dlg->Source().Path(), "");
    });
    dlg->DoModal();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(media.SessionsOpened(), 0);
}

}  // namespace
}  // namespace korvane::test
