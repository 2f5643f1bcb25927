#pragma once

// A window cut report that records every box, question and wait-cursor call in order, with
// scripted answers.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/CutReport.h"

namespace korvane::test {

class RecordingReport : public CutReport {
  public:
    // One line per call: "dialog|caption|text", "app|text", "ask|caption|text", "begin", "end".
    std::vector<std::string> calls;
    std::deque<bool> answers;  // for AskYesNo; No when empty

    // The subject of each box, in order, as "path|error".
    std::vector<std::string> subjects;
    // StopRequested answers true from its (stopAfterChecks + 1)-th call on; -1: never.
    int stopAfterChecks = -1;
    int checks = 0;
    // Called with the bytes copied so far at every progress report (to change the source, say).
    std::function<void(std::int64_t)> onProgress;

    bool AskYesNo(std::string_view text, std::string_view caption) override {
        calls.push_back("ask|" + std::string(caption) + "|" + std::string(text));
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void BeginWaitCursor() override { calls.push_back("begin"); }
    void EndWaitCursor() override { calls.push_back("end"); }
    void Progress(std::int64_t done, std::int64_t /*total*/) override {
        if (onProgress) {
            onProgress(done);
        }
    }
    bool StopRequested() override { return stopAfterChecks >= 0 && checks++ >= stopAfterChecks; }

  protected:
    void ShowDialogBox(std::string_view text, std::string_view caption,
                       const BoxSubject& about) override {
        calls.push_back("dialog|" + std::string(caption) + "|" + std::string(text));
        Remember(about);
    }
    void ShowApplicationBox(std::string_view text, const BoxSubject& about) override {
        calls.push_back("app|" + std::string(text));
        Remember(about);
    }

  private:
    void Remember(const BoxSubject& about) {
        subjects.push_back(std::string(about.path) + "|" + std::to_string(about.systemError));
    }
};

}  // namespace korvane::test
