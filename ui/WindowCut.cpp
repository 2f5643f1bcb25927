#include "ui/WindowCut.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace korvane {

// What the worker and the user-interface thread share. owner is read and changed on the
// user-interface thread only: posted calls find it null once the cut has gone.
struct CWindowCut::Shared {
    CWindowCut* owner = nullptr;
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> answer;  // of the replace question being asked
    bool stopping = false;       // the cut is going: no answer will come
};

// The job's observer on the worker: each call is posted to the user-interface thread. Progress is
// posted only when its percentage changes.
class CutPoster final : public CutObserver {
  public:
    CutPoster(EventLoop& events, std::shared_ptr<CWindowCut::Shared> shared)
        : events_(events), shared_(std::move(shared)) {}

    void WritingPiece(const PlannedPiece& piece, int number, int count) override {
        Post([piece, number, count](CWindowCut& cut) { cut.OnWritingPiece(piece, number, count); });
    }

    void Progress(std::int64_t done, std::int64_t total) override {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        if (percent == percent_) {
            return;
        }
        percent_ = percent;
        Post([done, total](CWindowCut& cut) { cut.OnProgress(done, total); });
    }

    bool ConfirmReplace(const std::string& path) override {
        std::unique_lock lock(shared_->mutex);
        shared_->answer.reset();
        lock.unlock();
        Post([path](CWindowCut& cut) { cut.OnReplaceQuestion(path); });
        lock.lock();
        shared_->answered.wait(lock, [this] { return shared_->answer || shared_->stopping; });
        return shared_->answer.value_or(false);
    }

    void Ended(CutOutcome outcome) {
        Post([outcome = std::move(outcome)](CWindowCut& cut) { cut.OnEnded(outcome); });
    }

  private:
    template <typename Call>
    void Post(Call call) {
        events_.Post([shared = shared_, call = std::move(call)] {
            if (shared->owner != nullptr) {
                call(*shared->owner);
            }
        });
    }

    EventLoop& events_;
    std::shared_ptr<CWindowCut::Shared> shared_;
    int percent_ = -1;
};

CWindowCut::CWindowCut(EventLoop& events, std::unique_ptr<CutReport> report, CutRequest request,
                       Finished finished)
    : m_shared(std::make_shared<Shared>()),
      m_report(std::move(report)),
      m_observer(*m_report),
      m_finished(std::move(finished)),
      m_job(std::move(request)) {
    m_shared->owner = this;
    m_worker = std::thread([this, poster = std::make_shared<CutPoster>(events, m_shared)] {
        poster->Ended(m_job.Run(*poster));
    });
}

CWindowCut::~CWindowCut() {
    m_shared->owner = nullptr;
    m_job.RequestStop();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->answered.notify_all();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CWindowCut::StopWhenCancelled() {
    if (m_observer.StopRequested()) {
        m_job.RequestStop();
    }
}

void CWindowCut::OnWritingPiece(const PlannedPiece& piece, int number, int count) {
    m_observer.WritingPiece(piece, number, count);
    StopWhenCancelled();
}

void CWindowCut::OnProgress(std::int64_t done, std::int64_t total) {
    m_observer.Progress(done, total);
    StopWhenCancelled();
}

void CWindowCut::OnReplaceQuestion(const std::string& path) {
    const bool yes = m_observer.ConfirmReplace(path);
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->answer = yes;
    }
    m_shared->answered.notify_all();
}

void CWindowCut::OnEnded(const CutOutcome& outcome) {
    // The worker posted this as its last act: it has ended or is about to.
    m_worker.join();
    m_shared->owner = nullptr;
    m_observer.ShowEnding(outcome);
    // Last: it may destroy this cut.
    const Finished finished = std::move(m_finished);
    if (finished) {
        finished(outcome);
    }
}

}  // namespace korvane
