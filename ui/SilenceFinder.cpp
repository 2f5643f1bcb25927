/*
 * Runs silence searches on a worker thread and brings their results back to the dialog through the
 * event loop. A change of settings starts a count, and OK starts the exact search, which shares
 * the same run slot and locks out further edits until it ends. Raising m_generation makes results
 * already posted by an earlier run count for nothing, while the stop flag and join end the worker
 * itself. Posted calls reach the finder through a weak pointer, so they do nothing after its
 * destruction. Both OK with cuts and Cancel end in Finish, which closes the dialog and posts the
 * last callbacks.
 */
#include "ui/SilenceFinder.h"

#include <utility>

namespace korvane {

namespace {

// An exact search shorter than this finishes without a progress box.
constexpr std::uint64_t kProgressAfterMs = 500;
// How often the exact search's progress is shown and its Cancel looked at.
constexpr unsigned kExactTickMs = 50;

SilenceDialogValues ValuesOf(const SilenceOptions& options) {
    return SilenceDialogValues{options.thresholdDb, options.minSilenceSeconds, options.cutAt};
}

}  // namespace

// Failures are tested first, since the gaps of a failed search say nothing about the file. All
// silence comes before the gap count so that it is not reported as no gaps found.
std::string CSilenceFinder::CountText(const SilenceResult& result) {
    switch (result.failure.code) {
        case ErrorCode::kNone:
            break;
        case ErrorCode::kNoSamples:
            return "The file holds no samples.";
        case ErrorCode::kNotMeasurable:
            return "Silences are found only in PCM and float samples.";
        case ErrorCode::kStopped:
            return "Stopped.";
        default:
            return "The file could not be read.";
    }
    if (result.AllSilence()) {
        return "All silence: nothing reaches the threshold.";
    }
    const std::size_t gaps = result.gaps.size();
    if (gaps == 0) {
        return "No gaps found: no silence is that long.";
    }
    return std::to_string(gaps) + (gaps == 1 ? " gap found" : " gaps found");
}

CSilenceFinder::CSilenceFinder(Platform& platform, const Window* owner, SilenceFinderSource source,
                               SilenceFinderCallbacks callbacks, const SilenceOptions& options)
    : m_platform(platform),
      m_owner(owner),
      m_source(std::move(source)),
      m_callbacks(std::move(callbacks)),
      m_options(options) {
    SilenceDialogCallbacks dialog;
    dialog.valuesChanged = [this](const SilenceDialogValues& values) { OnValuesChanged(values); };
    dialog.ok = [this] { OnOk(); };
    dialog.cancel = [this] { OnCancel(); };
    m_view = m_platform.silenceDialogs.CreateSilenceDialog(m_owner, ValuesOf(m_options),
                                                           std::move(dialog));
    // The dialog may show other values than it was given, so the first count uses what the user
    // sees.
    const SilenceDialogValues shown = m_view->Values();  // as the dialog limits them
    m_options.thresholdDb = shown.thresholdDb;
    m_options.minSilenceSeconds = shown.minSilenceSeconds;
    m_options.cutAt = shown.cutAt;
    m_view->Show();
    Recount();
}

CSilenceFinder::~CSilenceFinder() {
    // Set before the rest, so that a handler reached while the dialog closes returns at once.
    m_closed = true;
    StopRun();
    EndExact();
    if (m_view) {
        m_view->Close();
    }
}

void CSilenceFinder::OnValuesChanged(const SilenceDialogValues& values) {
    // The exact search works on its own copy of the options; a change during it would make the
    // stored settings differ from the cuts found.
    if (m_closed || m_exact) {
        return;
    }
    m_options.thresholdDb = values.thresholdDb;
    m_options.minSilenceSeconds = values.minSilenceSeconds;
    m_options.cutAt = values.cutAt;
    Recount();
}

void CSilenceFinder::Recount() {
    // Raised even when the summary answers at once, because an older worker may already have
    // posted its result.
    ++m_generation;
    StopRun();
    const LevelSummary* summary = m_source.summary;
    if (summary != nullptr && summary->Done()) {
        ShowCount(EstimateSilences(*summary, m_options));
        return;
    }
    m_view->SetStatus("Counting the gaps...");
    StartRun(false);
}

void CSilenceFinder::StartRun(bool exact) {
    // Callers run StopRun first: assigning to m_run.thread while it is still joinable would end
    // the program.
    m_exact = exact;
    m_run.stop = std::make_shared<std::atomic<bool>>(false);
    m_run.percent = std::make_shared<std::atomic<int>>(0);
    std::weak_ptr<CSilenceFinder*> weak = m_self;
    // The worker takes copies of what it reads, and the shared pointers keep the source, the flag
    // and the percentage alive. It does not touch the finder, whose members belong to the
    // user-interface thread.
    m_run.thread =
        std::thread([source = m_source.source, layout = m_source.layout, dataEnd = m_source.dataEnd,
                     options = m_options, stop = m_run.stop, percent = m_run.percent,
                     &events = m_platform.events, weak, generation = m_generation, exact] {
            SilenceResult result = FindSilences(
                *source, layout, dataEnd, options, [&](std::int64_t done, std::int64_t total) {
                    // 300 of 1200 stores 25; a total of 0 stores 0 instead of dividing by it.
                    // Returning false tells the search that a stop was requested.
                    percent->store(total > 0 ? static_cast<int>(done * 100 / total) : 0,
                                   std::memory_order_relaxed);
                    return !stop->load(std::memory_order_relaxed);
                });
            events.Post([weak, generation, exact, result = std::move(result)]() mutable {
                // Locking holds the small shared pointer cell, not the finder. It fails once the
                // finder's own m_self is gone.
                if (auto self = weak.lock()) {
                    if (exact) {
                        (*self)->OnExactDone(generation, std::move(result));
                    } else {
                        (*self)->OnCountDone(generation, result);
                    }
                }
            });
        });
}

// Blocks the calling thread until the worker ends. With no run there is no flag and no joinable
// thread, so it may be called at any time.
void CSilenceFinder::StopRun() {
    if (m_run.stop) {
        m_run.stop->store(true, std::memory_order_relaxed);
    }
    if (m_run.thread.joinable()) {
        m_run.thread.join();
    }
    m_run = Run{};
}

void CSilenceFinder::OnCountDone(unsigned generation, const SilenceResult& result) {
    if (m_closed || generation != m_generation) {
        return;  // settings changed since, or the dialog has closed
    }
    StopRun();  // the worker has ended: it posted this
    ShowCount(result);
}

void CSilenceFinder::ShowCount(const SilenceResult& result) {
    m_view->SetStatus(CountText(result));
    if (m_callbacks.gapsChanged) {
        m_callbacks.gapsChanged(result.gaps);
    }
}

void CSilenceFinder::OnOk() {
    if (m_closed || m_exact) {
        return;
    }
    // Drops a count that is still running or has already posted its result, so it cannot overwrite
    // the busy status.
    ++m_generation;
    StopRun();
    m_view->SetBusy(true);
    m_view->SetStatus("Finding the cuts...");
    m_exactStartMs = m_platform.events.NowMs();
    StartRun(true);
    m_exactTimer = m_platform.events.StartTimer(kExactTickMs, [this] { OnExactTick(); });
}

void CSilenceFinder::OnExactTick() {
    // Ticks come every 50 ms, so the box opens at the first tick that finds 500 ms gone. Until
    // then the search goes on without one.
    if (!m_progress && m_platform.events.NowMs() - m_exactStartMs >= kProgressAfterMs) {
        m_progress = m_platform.boxes.OpenProgressBox(m_owner, kSilenceDialogTitle);
    }
    if (!m_progress) {
        return;
    }
    // The box lets the user act and posted calls run: the search may end, the dialog be
    // cancelled or the finder be destroyed inside it. The box lives until it returns.
    const std::weak_ptr<CSilenceFinder*> weak = m_self;
    const std::shared_ptr<ProgressBox> progress = m_progress;
    const int percent = m_run.percent ? m_run.percent->load(std::memory_order_relaxed) : 0;
    progress->Update("Finding silences...", percent);
    // The expiry test must come first, since m_progress cannot be read once the finder is
    // destroyed. A changed m_progress means EndExact ran inside the call.
    if (weak.expired() || m_progress != progress) {
        return;
    }
    const bool cancel = progress->CancelPressed();
    if (weak.expired() || m_progress != progress) {
        return;
    }
    // Sets the flag without joining. The generation stays the same, so the stopped result still
    // arrives in OnExactDone, which unlocks the dialog.
    if (cancel && m_run.stop) {
        m_run.stop->store(true, std::memory_order_relaxed);
    }
}

// Also called when no exact search is running; a timer id of 0 means there is nothing to stop.
void CSilenceFinder::EndExact() {
    if (m_exactTimer != 0) {
        m_platform.events.StopTimer(m_exactTimer);
        m_exactTimer = 0;
    }
    m_progress.reset();
    m_exact = false;
}

void CSilenceFinder::OnExactDone(unsigned generation, SilenceResult result) {
    if (m_closed || generation != m_generation) {
        return;
    }
    StopRun();
    EndExact();
    if (!result.failure && !result.cuts.empty()) {
        Finish(std::move(result.cuts));
        return;
    }
    // Stopped from the progress box, or nothing to cut: back to the settings.
    m_view->SetBusy(false);
    m_view->SetStatus(CountText(result));
    // A stopped search may not have covered the file, so the gaps handed out earlier are kept.
    if (!result.failure.Stopped() && m_callbacks.gapsChanged) {
        m_callbacks.gapsChanged(result.gaps);
    }
}

void CSilenceFinder::OnCancel() {
    if (m_closed) {
        return;
    }
    // Cancel works during the exact search too: its result is outdated before the join, even if
    // already posted.
    ++m_generation;
    StopRun();
    EndExact();
    Finish({});
}

void CSilenceFinder::Finish(std::vector<Mark> cuts) {
    // Set before Close, so that a cancel raised by closing does not come back through here.
    m_closed = true;
    m_view->Close();
    if (m_callbacks.gapsChanged) {
        m_callbacks.gapsChanged({});
    }
    // Handed on from the event loop, not from inside the dialog's own handler, so that the
    // window may destroy the finder (and with it the dialog) in closed.
    std::weak_ptr<CSilenceFinder*> weak = m_self;
    m_platform.events.Post([weak, cuts = std::move(cuts)]() mutable {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Copied because the finder may be destroyed during a callback, and its own std::function
        // with it.
        const SilenceFinderCallbacks callbacks = (*self)->m_callbacks;
        self.reset();  // so that weak tells whether accepted destroyed the finder
        if (!cuts.empty() && callbacks.accepted) {
            callbacks.accepted(std::move(cuts));
        }
        if (!weak.expired() && callbacks.closed) {
            callbacks.closed();
        }
    });
}

}  // namespace korvane
