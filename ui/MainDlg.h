#pragma once

// The main window's controller: the view (built from template IDD_MAIN) calls its handlers. The
// handlers are spread over one file per concern:
//   MainDlg.cpp          construction, the run, window-wide handlers
//   MainDlgControls.cpp  field exchange, initialisation, split modes, the up-downs
//   MainDlgCuts.cpp      the three Start buttons
//   MainDlgChoosers.cpp  output choosers, help and home page
//   MainDlgFile.cpp      opening and closing the source
//   MainDlgTransport.cpp transport buttons, position readout and seek slider

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "platform/Platform.h"
#include "player/MediaPlayer.h"
#include "ui/SeekSlider.h"

namespace korvane {

class CMainApp;

// Text that a dialog's integer field accepts: optional blanks or tabs, a decimal number with an
// optional sign, optional blanks or tabs to the end. A value of 0 counts only when the text (after
// the leading blanks) starts with the digit 0, so an empty field or a lone sign is refused. A value
// outside the int range is refused as well.
std::optional<int> ParseDialogInteger(std::string_view text);

// The leading integer of text as atoi reads it: white space skipped, an optional sign, then digits
// up to the first other character; 0 when there are none. Saturates at the int range.
int ParseLeadingInteger(std::string_view text);

// The piece length that the by-time split starts with, in seconds.
inline constexpr int kDefaultSplitSeconds = 60;

// The setting (section "Option") that lets cut pieces share the source's disk blocks on file
// systems that can: "1" on, anything else off.
inline constexpr const char* kShareExtentsSetting = "share_extents";
inline constexpr const char* kShareExtentsDefault = "0";

class CMainDlg : public MainWindowController, public PlayerOwner {
  public:
    CMainDlg(Platform& platform, CMainApp& app);
    ~CMainDlg() override;

    CMainDlg(const CMainDlg&) = delete;
    CMainDlg& operator=(const CMainDlg&) = delete;

    // Creates the window, initialises it, runs it until it ends and destroys it; returns how it
    // ended.
    DialogResult DoModal();
    // The first half of DoModal: creates the window and runs OnInitDialog.
    void Create();
    // Destroys the window (after its run).
    void DestroyWindow();
    // The window, as the owner of boxes and choosers; nullptr when there is none.
    const Window* OwnerWindow() const { return m_pView.get(); }

    // --- The player's owner (MainDlgTransport.cpp, MainDlgFile.cpp) ---
    Rect OwnerWindowRect() const override;
    // Refreshes the readout and the slider from the player's cached positions.
    void OnPositionTick() override;
    // Closes the file once the preview window's own event handling is over.
    void OnPreviewCloseRequested() override;
    void InvalidateOwner() override;
    void UpdateOwner() override;
    void StackOwner(WindowStacking stacking) override;

    // --- Window as a whole (MainDlg.cpp) ---
    void OnSysCommand(unsigned nID) override;
    void OnPaint() override;
    void OnClose() override;
    // Enter takes every field and ends the window when that succeeds; Escape ends it at once.
    void OnOK() override;
    void OnCancel() override;

    // --- Controls, fields and modes (MainDlgControls.cpp) ---
    // true: takes the bound fields from the controls, stopping at the first integer field that
    // does not parse (prompted, focused, false returned); false: shows the members in the controls.
    bool UpdateData(bool saveAndValidate);
    bool OnInitDialog();
    void OnModeBySample() override;
    void OnModeBySize() override;
    void OnModeByTime() override;
    // Shows the size of each piece for the count the up-down moves to; never refuses the step.
    bool OnDeltaposSplitCount(int pos, int delta) override;
    void UpdateEachSize(std::int64_t n);

    // --- Cut commands (MainDlgCuts.cpp) ---
    void OnSplitBySample() override;
    void OnSplitBySize() override;
    void OnSplitByTime() override;

    // --- Choosers, help, home page (MainDlgChoosers.cpp) ---
    void OnBrowseFolder() override;
    bool BrowseForFolder(std::string& folder);
    void OnBrowseOutputFile() override;
    void OnOpenHelp() override;
    void OnHomepage() override;
    void OnHelpCommand() override;

    // --- Source file (MainDlgFile.cpp) ---
    // Opens another source. Every step works on the new file alone: when one fails, the file that
    // was open (if any) stays open as it was, its player included.
    void OnOpenWav() override;
    // A file dropped onto the window opens as one chosen with "Open WAV".
    void OnFileDropped(const std::string& path) override;
    // Opens the file at path as "Open WAV" does once a file is chosen, with the same boxes when it
    // cannot. fileTitle is the name shown in the title; without it, the last part of path.
    void OpenSourceFile(const std::string& path, const std::string& fileTitle);
    void OpenSourceFile(const std::string& path);
    // The application's start-up file, if it has one.
    void OnOpenStartupFile();
    // The length of the file at path: 100-ns units and whole seconds. False, with both left alone,
    // when the media-graph service cannot measure it or measures nothing.
    bool QueryTotalTime(const std::string& path, const WavLayout& layout, std::int64_t& llDuration,
                        int& nTotalSeconds);
    // A new player for path, opened; nullptr when it could not open it (it has shown why). Integer
    // and float PCM, by the probed layout, plays as its sample bytes. The current player, if any,
    // is left alone.
    std::unique_ptr<CMediaPlayer> CreatePlayer(const std::string& path, const WavLayout& layout);
    void OnCloseFile() override;
    // Closes and deletes the current player, if any, puts the slider at 0 and invalidates the
    // window so that the next paint refreshes the readout. Always true.
    bool DestroyPlayer();

    // --- Transport, readout, seek slider (MainDlgTransport.cpp) ---
    // Shows the player's cached position in the readout and on the slider; frozen while the left
    // button is held on the slider. "00:00:00" without a player.
    void UpdatePosition();
    // Seeks the player to the time that slider position p stands for; false without a player or
    // while its stop position is 0.
    bool SeekToSliderPos(int p);
    void OnPlay() override;
    void OnPause() override;
    void OnStop() override;
    void OnStartTime() override;
    void OnEndTime() override;
    void OnReleasedCaptureSeek() override;
    void OnSeekButtonDown() override;
    void OnSeekButtonUp() override;

    // --- Data ---
    Platform& m_platform;
    CMainApp& m_app;
    std::unique_ptr<MainWindowView> m_pView;
    // The one current player; nullptr when no file is open.
    std::unique_ptr<CMediaPlayer> m_pPlayer;
    CSeekSlider m_sliderSeek;

    std::string m_strTitle;  // "name  (hh:mm:ss)" of the open source; empty when none
    int m_nStartHour = 0;
    int m_nStartMinute = 0;
    int m_nStartSecond = 0;
    int m_nEndHour = 0;
    int m_nEndMinute = 0;
    int m_nEndSecond = 0;
    std::string m_strOutputFile;  // output of the range cut
    int m_nSplitCount = 2;
    std::string m_szSourcePath;  // empty when no source is open
    int m_nTotalSeconds = 0;
    int m_nSliderPos = 0;  // 0 to CSeekSlider::kSteps
    WavLayout m_layout;
    std::string m_strOutputFolder;  // output folder of the multi-piece splits
    int m_nSplitSeconds = kDefaultSplitSeconds;
    std::int64_t m_llDuration = 0;  // 100-ns units

  private:
    // Takes one integer field; on failure prompts, focuses it and returns false.
    bool ExchangeInteger(MainField field, int& member);
    // Reads the output folder's edit into m_strOutputFolder each time a piece asks for it.
    FolderSource OutputFolderReader();
    // Whether the share_extents setting is on.
    bool ShareExtentsSetting();
    // The player's current position into three time fields, shown; nothing without a player.
    void CapturePosition(int& hour, int& minute, int& second);
    // Closes and deletes the current player, if any; touches no control.
    void ReleasePlayer();

    // Shared with calls posted through the event loop, which do nothing once the window is gone.
    std::shared_ptr<CMainDlg*> m_self = std::make_shared<CMainDlg*>(this);
};

}  // namespace korvane
