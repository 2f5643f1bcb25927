#pragma once

// A Reporter that records every box, question and wait-cursor call in order, with scripted answers.

#include <deque>
#include <string>
#include <vector>

#include "engine/Reporter.h"

namespace korvane::test {

class RecordingReporter : public Reporter {
  public:
    // One line per call: "dialog|caption|text", "app|text", "ask|caption|text", "begin", "end".
    std::vector<std::string> calls;
    std::deque<bool> answers;  // for AskYesNo; No when empty

    void DialogBox(std::string_view text, std::string_view caption) override {
        calls.push_back("dialog|" + std::string(caption) + "|" + std::string(text));
    }
    void ApplicationBox(std::string_view text) override {
        calls.push_back("app|" + std::string(text));
    }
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
};

}  // namespace korvane::test
