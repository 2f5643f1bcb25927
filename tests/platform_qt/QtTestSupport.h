/*
 * Stands in for the main window's controller in tests: its event handlers append text lines to one
 * shared list, while its const queries answer from public fields and add nothing. A test fills the
 * fields, drives the window, then compares the list with the lines it expects, in order. With no
 * field set, every command, button and step is allowed. The fields are read anew at each call, so
 * a test may change them while the window is open.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/MainWindow.h"

namespace korvane::qt::testing {

// Records every handler call as a line such as "OnPlay" or "OnDeltaposSplitCount 2 1"; an
// optional answer decides whether the split-count up-down may step.
class RecordingController : public MainWindowController {
  public:
    // Grows until the test clears it; clear it before an action to compare only what that action
    // caused.
    std::vector<std::string> calls;
    // Asked after the call is recorded, so a refused step still leaves its line.
    std::function<bool(int pos, int delta)> allowStep;
    // Run inside OnSplitCountEdited and OnSeekStepped, where the window's state can be read as the
    // handler sees it.
    std::function<void()> onSplitCountEdited;
    // A hook that captures a test's locals by reference must not run after they are gone.
    std::function<void()> onSeekStepped;
    // What a slider position reads as; unset: nothing (the number is read).
    std::function<std::string(int pos)> seekPosText;

    // The commands CanRun refuses, and the handlers whose buttons CanPress refuses.
    std::set<WindowCommand> refused;
    // Pointers to members have no ordering, so these cannot be plain std::set keys like the
    // commands above. Write entries as &MainWindowController::OnPlay: a pointer to a member of the
    // derived class does not convert to this type.
    std::vector<void (MainWindowController::*)()> unpressable;

    // Const and returned by value, so the full record in calls stays as it was.
    std::vector<std::string> Without(const std::string& call) const;

    bool CanRun(WindowCommand command) const override { return !refused.contains(command); }
    // Only answers the question: a handler listed in unpressable is still recorded if it is
    // called.
    bool CanPress(void (MainWindowController::*handler)()) const override {
        return std::find(unpressable.begin(), unpressable.end(), handler) == unpressable.end();
    }

    // The text is typed by hand in each handler. Renaming a handler in the base class breaks the
    // override at compile time, but a stale string shows up only as a failed comparison.
    void OnOpenWav() override { calls.push_back("OnOpenWav"); }
    void OnCloseFile() override { calls.push_back("OnCloseFile"); }
    void OnPlay() override { calls.push_back("OnPlay"); }
    void OnPause() override { calls.push_back("OnPause"); }
    void OnStop() override { calls.push_back("OnStop"); }
    void OnStartTime() override { calls.push_back("OnStartTime"); }
    void OnEndTime() override { calls.push_back("OnEndTime"); }
    void OnSplitBySample() override { calls.push_back("OnSplitBySample"); }
    void OnSplitBySize() override { calls.push_back("OnSplitBySize"); }
    void OnSplitByTime() override { calls.push_back("OnSplitByTime"); }
    void OnBrowseFolder() override { calls.push_back("OnBrowseFolder"); }
    void OnBrowseOutputFile() override { calls.push_back("OnBrowseOutputFile"); }
    void OnHomepage() override { calls.push_back("OnHomepage"); }
    void OnOpenHelp() override { calls.push_back("OnOpenHelp"); }
    void OnModeBySample() override { calls.push_back("OnModeBySample"); }
    void OnModeBySize() override { calls.push_back("OnModeBySize"); }
    void OnModeByTime() override { calls.push_back("OnModeByTime"); }
    void OnModeByMarks() override { calls.push_back("OnModeByMarks"); }
    void OnAddMark() override { calls.push_back("OnAddMark"); }
    void OnAddRegion() override { calls.push_back("OnAddRegion"); }
    void OnClearMarks() override { calls.push_back("OnClearMarks"); }
    void OnImportMarks() override { calls.push_back("OnImportMarks"); }
    void OnExportMarks() override { calls.push_back("OnExportMarks"); }
    void OnSaveMarksIntoFile() override { calls.push_back("OnSaveMarksIntoFile"); }
    void OnSaveMarksIntoCopy() override { calls.push_back("OnSaveMarksIntoCopy"); }
    void OnFindSilences() override { calls.push_back("OnFindSilences"); }
    void OnSplitByMarks() override { calls.push_back("OnSplitByMarks"); }
    void OnUndoMarks() override { calls.push_back("OnUndoMarks"); }
    void OnRedoMarks() override { calls.push_back("OnRedoMarks"); }
    void OnDeleteMarks() override { calls.push_back("OnDeleteMarks"); }
    void OnSelectAllMarks() override { calls.push_back("OnSelectAllMarks"); }
    void OnSnapToZeroCrossing() override { calls.push_back("OnSnapToZeroCrossing"); }
    void OnPlayPause() override { calls.push_back("OnPlayPause"); }
    void OnPlaySelection() override { calls.push_back("OnPlaySelection"); }
    void OnLoopSelection() override { calls.push_back("OnLoopSelection"); }
    void OnPlayFromMark() override { calls.push_back("OnPlayFromMark"); }
    void OnPlayAroundMark() override { calls.push_back("OnPlayAroundMark"); }
    void OnZoomIn() override { calls.push_back("OnZoomIn"); }
    void OnZoomOut() override { calls.push_back("OnZoomOut"); }
    void OnZoomFit() override { calls.push_back("OnZoomFit"); }
    void OnZoomToSelection() override { calls.push_back("OnZoomToSelection"); }
    void OnQuit() override { calls.push_back("OnQuit"); }
    void OnKeyboardShortcuts() override { calls.push_back("OnKeyboardShortcuts"); }
    void OnAbout() override { calls.push_back("OnAbout"); }
    void OnStartCut() override { calls.push_back("OnStartCut"); }
    // The state is part of the line, so switching on and switching off compare as different calls.
    void OnSnapNewMarks(bool on) override {
        calls.push_back(std::string("OnSnapNewMarks ") + (on ? "on" : "off"));
    }
    // The path follows one space, unquoted and unescaped; an empty path leaves the trailing space
    // in the line.
    void OnOpenRecent(const std::string& path) override { calls.push_back("OnOpenRecent " + path); }
    void OnFileDropped(const std::string& path) override {
        calls.push_back("OnFileDropped " + path);
    }
    // The sign of delta is kept: position 5 stepped down by one gives "OnDeltaposSplitCount 5 -1".
    bool OnDeltaposSplitCount(int pos, int delta) override {
        calls.push_back("OnDeltaposSplitCount " + std::to_string(pos) + " " +
                        std::to_string(delta));
        // The unset case is tested first because calling an empty std::function throws; unset
        // means the step is allowed.
        return !allowStep || allowStep(pos, delta);
    }
    void OnSeekButtonDown() override { calls.push_back("OnSeekButtonDown"); }
    void OnSeekButtonUp() override { calls.push_back("OnSeekButtonUp"); }
    void OnReleasedCaptureSeek() override { calls.push_back("OnReleasedCaptureSeek"); }
    void OnSplitCountEdited() override {
        calls.push_back("OnSplitCountEdited");
        if (onSplitCountEdited) {
            onSplitCountEdited();
        }
    }
    // The line is added before the hook runs, so the hook already finds this call in calls.
    void OnSeekStepped() override {
        calls.push_back("OnSeekStepped");
        if (onSeekStepped) {
            onSeekStepped();
        }
    }
    // Adds no line, so reading the slider's value does not disturb a comparison of calls. With a
    // function returning "0:00:" and pos / 10, position 150 reads as "0:00:15".
    std::string SeekPosText(int pos) const override {
        return seekPosText ? seekPosText(pos) : std::string();
    }
    void OnCancel() override { calls.push_back("OnCancel"); }
    void OnClose() override { calls.push_back("OnClose"); }
    // The number is written in decimal, so 0x20 is recorded as "OnSysCommand 32".
    void OnSysCommand(unsigned nID) override {
        calls.push_back("OnSysCommand " + std::to_string(nID));
    }
    void OnPaint() override { calls.push_back("OnPaint"); }
};

// Runs the event loop until done() holds or a generous limit passes; returns done().
bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs = 5000);

}  // namespace korvane::qt::testing
