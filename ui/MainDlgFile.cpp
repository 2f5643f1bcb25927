// Opening and closing the source file, and the player that goes with it.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/Messages.h"
#include "engine/OpenWav.h"
#include "engine/Paths.h"
#include "engine/Plan.h"
#include "engine/Times.h"
#include "player/MediaPlayer.h"
#include "res/Resources.h"
#include "ui/Clock.h"
#include "ui/CutReport.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"
#include "ui/WindowReporter.h"

namespace korvane {

namespace {

constexpr const char* kOpenTitle = "Select WAV file";
constexpr const char* kWavFilterName = "WAV File(*.wav)";
constexpr const char* kWavFilterPattern = "*.wav";

// A file open for listening only has no samples the window reads: its waveform is its sound as the
// decoder gives it, mixed to one channel at this rate, and its marks count these frames.
constexpr std::uint32_t kListeningRate = 48000;

// Why OpenWav refused a file that may still be played: its content is not a WAV the window cuts.
// A file that can not be read at all (missing, a folder, a device, a read error) is not played.
bool ListenableDespite(const Failure& failure) {
    switch (failure.code) {
        case ErrorCode::kSourceTooSmall:
        case ErrorCode::kNotWav:
        case ErrorCode::kNotWave64:
        case ErrorCode::kNotRifx:
        case ErrorCode::kChunkListBroken:
        case ErrorCode::kBlockAlignZero:
        case ErrorCode::kBlockAlignContradicts:
        case ErrorCode::kFramesNotBlocks:
        case ErrorCode::kNoSamples:
            return true;
        default:
            return false;
    }
}

// "name  (hh:mm:ss)": two blanks before the parenthesis; hours of 100 or more take the digits
// they need.
std::string FormatTitle(const std::string& fileTitle, int totalSeconds) {
    return fileTitle + "  (" + FormatClock(ClockOfSeconds(totalSeconds)) + ")";
}

}  // namespace

// Integer or float PCM is handed to the player as its sample bytes and format: GStreamer's WAV
// parser stops at 2 GiB of sample data, and these bytes play as they are. IMA and Microsoft ADPCM
// go as their blocks with the frames each holds and the file's frame count: the parser times them
// by a byte rate it works out wrongly (a mono file reports and plays half its length), while the
// blocks' frames time them exactly. Other formats go through the parser and their decoders.
std::optional<RawPcmSource> RawSourceOf(const WavLayout& layout) {
    const bool adpcm =
        (layout.nFormatTag == kWaveFormatImaAdpcm || layout.nFormatTag == kWaveFormatMsAdpcm) &&
        layout.nSamplesPerBlock > 0;
    if (!(IsPcmLayout(layout) || adpcm) || layout.nHeaderSize <= 0) {
        return std::nullopt;
    }
    const std::int64_t end = layout.nDataEnd >= 0 ? layout.nDataEnd : layout.nFileSize;
    if (end < layout.nHeaderSize || layout.nBlockAlign <= 0 || layout.nBlockAlign > 0xFFFF) {
        return std::nullopt;
    }
    RawPcmSource source;
    source.dataStart = static_cast<std::uint64_t>(layout.nHeaderSize);
    source.dataEnd = static_cast<std::uint64_t>(end);
    source.formatTag = layout.nFormatTag == kFormatFloat ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    source.channels = layout.nChannels;
    source.sampleRate = layout.nSampleRate;
    source.bitsPerSample = layout.nBitsPerSample;
    source.blockAlign = static_cast<std::uint16_t>(layout.nBlockAlign);
    if (adpcm) {
        source.formatTag = layout.nFormatTag;
        source.framesPerBlock = layout.nSamplesPerBlock;
        source.frames =
            static_cast<std::uint64_t>(std::max<std::int64_t>(TotalFrames(layout, end), 0));
    }
    return source;
}

void CMainDlg::OnOpenWav() {
    if (CutRunning()) {
        return;
    }
    FileChooserRequest request;
    request.owner = OwnerWindow();
    request.title = kOpenTitle;
    request.filterName = kWavFilterName;
    request.filterPattern = kWavFilterPattern;
    request.initialName = m_source.Path();  // the dialog starts with the current path
    const std::optional<ChosenFile> chosen = m_platform.choosers.ChooseFileToOpen(request);
    if (!chosen) {
        return;
    }
    OpenSourceFile(chosen->path, chosen->fileTitle);
}

void CMainDlg::OpenSourceFile(const std::string& path) {
    OpenSourceFile(path, FileNameOf(path));
}

void CMainDlg::OnFileDropped(const std::string& path) {
    if (CutRunning()) {
        return;
    }
    OpenSourceFile(path);
}

void CMainDlg::OnOpenStartupFile() {
    if (!m_app.StartupFile().empty()) {
        OpenSourceFile(m_app.StartupFile());
    }
}

void CMainDlg::OpenSourceFile(const std::string& path, const std::string& fileTitle) {
    // The new file is opened and measured into locals: the members still describe the open file,
    // which stays fully open (source, layout, length, title and player) when any step below fails.
    CWindowReporter reporter(m_platform.boxes, OwnerWindow());
    OpenWavResult opened = OpenWav(path);
    std::optional<SourceFile> opening;
    if (!opened.failure) {
        auto wav = std::make_shared<OpenedWav>(std::move(opened.wav));
        const std::optional<std::int64_t> llDuration = QueryTotalTime(*wav);
        if (!llDuration) {
            reporter.ApplicationBox(msg::kCanNotOpenTotalTime);
            return;
        }
        opening.emplace(std::move(wav), *llDuration,
                        FormatTitle(fileTitle, static_cast<int>(*llDuration / kUnitsPerSecond)));
    } else if (ListenableDespite(opened.failure)) {
        opening = OpenForListening(path, fileTitle, opened.failure);
    }
    if (!opening) {
        ShowOpenFailure(opened.failure, reporter);
        return;
    }

    // The new player opens while the old one still plays; the old one goes only once the new one
    // is ready.
    std::unique_ptr<CMediaPlayer> player = CreatePlayer(path, opening->Layout());
    if (!player) {
        // The player has shown why. With no file open the window ends up as after a close: no
        // player and the slider at 0.
        if (!m_pPlayer) {
            DestroyPlayer();
        }
        return;
    }
    DestroyPlayer();
    m_pPlayer = std::move(player);

    m_source = std::move(*opening);
    // Every bound member is shown: the title, and the fields' own values in place of text typed
    // into them that no command has taken yet.
    UpdateData(false);
    OnSourceOpened();
}

std::optional<SourceFile> CMainDlg::OpenForListening(const std::string& path,
                                                     const std::string& fileTitle, Failure why) {
    const std::optional<std::int64_t> length = m_platform.media.MeasureLength(path);
    if (!length || *length <= 0) {
        return std::nullopt;
    }
    // No descriptor: nothing reads its bytes; the player and the decoder open the file by path.
    auto wav = std::make_shared<OpenedWav>();
    wav->path = path;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    wav->layout.nFileSize = error ? 0 : static_cast<std::int64_t>(size);
    wav->layout.nChannels = 1;
    wav->layout.nSampleRate = kListeningRate;
    wav->totalFrames = HundredNsToFrame(*length, kListeningRate);
    wav->length100Ns = length;
    SourceFile listening(std::move(wav), *length,
                         FormatTitle(fileTitle, static_cast<int>(*length / kUnitsPerSecond)));
    listening.SetNotCuttable(std::move(why));
    return listening;
}

std::optional<std::int64_t> CMainDlg::QueryTotalTime(const OpenedWav& wav) {
    // Where the file gives its length (its fact frames, or its sample bytes over the byte rate) it
    // is taken as given, exactly and at once, however large the file; the media graph measures
    // every other file, without playing it.
    std::optional<std::int64_t> length = wav.length100Ns;
    if (!length || *length <= 0) {
        length = m_platform.media.MeasureLength(wav.path);
    }
    // A length of 0 cannot be played, cut or shown on the slider: it counts as not measured.
    if (!length || *length <= 0) {
        return std::nullopt;
    }
    return length;
}

std::unique_ptr<CMediaPlayer> CMainDlg::CreatePlayer(const std::string& path,
                                                     const WavLayout& layout) {
    auto player = std::make_unique<CMediaPlayer>(m_platform, *this);
    if (!player->Open(path, RawSourceOf(layout))) {
        return nullptr;  // Open has closed it again
    }
    return player;
}

void CMainDlg::OnCloseFile() {
    if (CutRunning()) {
        return;
    }
    DestroyPlayer();
    m_source = SourceFile();
    m_nStartHour = 0;
    m_nStartMinute = 0;
    m_nStartSecond = 0;
    m_nEndHour = 0;
    m_nEndMinute = 0;
    m_nEndSecond = 0;
    UpdateData(false);
    OnSourceClosed();
}

void CMainDlg::ReleasePlayer() {
    if (!m_pPlayer) {
        return;
    }
    if (m_pPlayer->State() != PlayerState::STATE_CLOSED) {
        m_pPlayer->Close();
    }
    m_pPlayer.reset();
}

void CMainDlg::OnPreviewCloseRequested() {
    // Later, from the event loop: the preview window is still inside its own event handling, and
    // closing the file destroys it.
    std::weak_ptr<CMainDlg*> weak = m_self;
    m_platform.events.Post([weak] {
        if (auto self = weak.lock(); self && (*self)->m_view) {
            (*self)->OnCloseFile();
        }
    });
}

void CMainDlg::DestroyPlayer() {
    ReleasePlayer();
    m_view->SetText(MainField::Position, FormatClock(Clock{}));
    m_view->SetSeekPos(0);
}

}  // namespace korvane
