#pragma once

// A cut of the window on a worker thread, so that the window keeps painting and its progress box
// keeps moving. What the job tells its observer reaches the window's report on the
// user-interface thread as posted calls; the replace question is asked there while the worker
// waits for the answer; Cancel on the progress box sets the job's stop. Nothing re-enters the
// event loop.

#include <functional>
#include <memory>
#include <thread>

#include "engine/CutJob.h"
#include "platform/EventLoop.h"
#include "ui/CutReport.h"

namespace korvane {

class CWindowCut {
  public:
    using Finished = std::function<void(const CutOutcome& outcome)>;
    // Starts request's job on a worker at once. report is used on the user-interface thread only;
    // finished runs there once the ending has been shown (it may destroy this cut).
    CWindowCut(EventLoop& events, std::unique_ptr<CutReport> report, CutRequest request,
               Finished finished);
    // Stops the job and waits for the worker: the piece being written is discarded, the finished
    // pieces stay, and nothing the worker posted runs any more. No ending is shown.
    ~CWindowCut();
    CWindowCut(const CWindowCut&) = delete;
    CWindowCut& operator=(const CWindowCut&) = delete;

    struct Shared;

  private:
    friend class CutPoster;
    // On the user-interface thread, from the worker's posted calls.
    void OnWritingPiece(const PlannedPiece& piece, int number, int count);
    void OnProgress(std::int64_t done, std::int64_t total);
    void OnReplaceQuestion(const std::string& path);
    void OnEnded(const CutOutcome& outcome);
    // Cancel pressed: the job stops at its next check.
    void StopWhenCancelled();

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<CutReport> m_report;
    CutReportObserver m_observer;
    Finished m_finished;
    CutJob m_job;
    std::thread m_worker;
};

}  // namespace korvane
