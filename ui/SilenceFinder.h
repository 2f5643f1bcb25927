#pragma once

// The "Find silences" dialog's controller. It counts the gaps while the user changes the settings
// (from the level summary where that is complete, else by reading the file on a worker), and on
// OK finds the exact cuts on a worker, with a progress box when that takes long.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/LevelSummary.h"
#include "engine/Plan.h"
#include "engine/Silence.h"
#include "engine/WavLayout.h"
#include "platform/Platform.h"

namespace korvane {

// The open source the dialog searches.
struct SilenceFinderSource {
    std::shared_ptr<ByteSource> source;  // its ReadAt must allow reads from several threads
    WavLayout layout;
    std::int64_t dataEnd = 0;
    // The source's level summary, when there is one: complete, it answers each count at once;
    // still growing or failed, the counts read the file. Must outlive the finder.
    const LevelSummary* summary = nullptr;
};

// What the finder hands the window, each on the user-interface thread. gapsChanged and accepted
// must not destroy the finder; closed may.
struct SilenceFinderCallbacks {
    // The gaps the current settings find, to shade on the waveform ([first, end) in frames of the
    // sample data); empty once the dialog closes.
    std::function<void(const std::vector<FrameSpan>&)> gapsChanged;
    // OK: the cuts, in order, labelled "1", "2", ... (never empty).
    std::function<void(std::vector<Mark> cuts)> accepted;
    // The dialog has closed (after accepted, or on Cancel); the finder has nothing left to do.
    std::function<void()> closed;
};

class CSilenceFinder {
  public:
    // Creates the dialog over owner with the values of options and shows it, counting at once.
    // The options' other fields (the level measure, the shortest piece, ...) are kept for the
    // search.
    CSilenceFinder(Platform& platform, const Window* owner, SilenceFinderSource source,
                   SilenceFinderCallbacks callbacks, const SilenceOptions& options = {});
    // Closes the dialog and stops any search (waiting for its worker); no callback runs after.
    ~CSilenceFinder();
    CSilenceFinder(const CSilenceFinder&) = delete;
    CSilenceFinder& operator=(const CSilenceFinder&) = delete;

    // The settings as the user left them, to open the next dialog with.
    const SilenceOptions& Options() const { return m_options; }
    bool IsOpen() const { return !m_closed; }

    // The status texts.
    static std::string CountText(const SilenceResult& result);

  private:
    struct Run {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<int>> percent;
    };

    void OnValuesChanged(const SilenceDialogValues& values);
    void OnOk();
    void OnCancel();
    void Recount();
    void StartRun(bool exact);
    void StopRun();
    void OnCountDone(unsigned generation, const SilenceResult& result);
    void OnExactDone(unsigned generation, SilenceResult result);
    void OnExactTick();
    void EndExact();
    void ShowCount(const SilenceResult& result);
    void Finish(std::vector<Mark> cuts);

    Platform& m_platform;
    const Window* m_owner;
    SilenceFinderSource m_source;
    SilenceFinderCallbacks m_callbacks;
    SilenceOptions m_options;
    std::unique_ptr<SilenceDialogView> m_view;
    Run m_run;
    unsigned m_generation = 0;  // of the settings; a result of older ones is dropped
    bool m_exact = false;       // the run is the exact search of OK
    std::uint64_t m_exactStartMs = 0;
    TimerId m_exactTimer = 0;
    std::shared_ptr<ProgressBox> m_progress;
    bool m_closed = false;

    // Shared with calls posted through the event loop, which do nothing once the finder is gone.
    std::shared_ptr<CSilenceFinder*> m_self = std::make_shared<CSilenceFinder*>(this);
};

}  // namespace korvane
