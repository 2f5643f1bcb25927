#pragma once

// The main window: a modal dialog built from template IDD_MAIN. Its handlers are spread over one
// file per concern:
//   MainDlg.cpp          construction, the modal run, the message table, window-wide handlers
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

class CMainDlg : public MessageHandler, public PlayerOwner {
  public:
    CMainDlg(Platform& platform, CMainApp& app);
    ~CMainDlg() override;

    CMainDlg(const CMainDlg&) = delete;
    CMainDlg& operator=(const CMainDlg&) = delete;

    // Creates the window, initialises it, runs it modally and destroys it; returns how it ended
    // (IDOK, IDCANCEL), or -1 when the window could not be created.
    int DoModal();
    // The first half of DoModal: creates the window and runs OnInitDialog.
    bool Create();
    // Destroys the window (after the modal run).
    void DestroyWindow();
    WindowHandle Handle() const { return m_pDlg ? m_pDlg->Handle() : kNoWindow; }

    // Dispatch through the message table.
    std::intptr_t HandleMessage(WindowHandle window, const Message& message) override;

    // --- The player's owner (MainDlgTransport.cpp, MainDlgFile.cpp) ---
    Rect OwnerWindowRect() const override;
    // Refreshes the readout and the slider from the player's cached positions.
    void OnPositionTick() override;
    // Closes the file once the preview window's own event handling is over.
    void OnPreviewCloseRequested() override;
    void InvalidateOwner() override;
    void UpdateOwner() override;

    // --- Window as a whole (MainDlg.cpp) ---
    void OnSysCommand(unsigned nID, std::intptr_t lParam);
    void OnPaint();
    int OnQueryDragIcon();
    void OnClose();
    void OnDestroy();
    // The dialog's own OK and cancel handling: Enter takes every field and ends the dialog when
    // that succeeds; Escape ends it at once.
    void OnOK();
    void OnCancel();

    // --- Controls, fields and modes (MainDlgControls.cpp) ---
    // true: takes the bound fields from the controls, stopping at the first integer field that
    // does not parse (prompted, focused, false returned); false: shows the members in the controls.
    bool UpdateData(bool saveAndValidate);
    bool OnInitDialog();
    void OnModeBySample();
    void OnModeBySize();
    void OnModeByTime();
    void OnDeltaposSplitCount(NotifyHeader* header, std::intptr_t* result);
    void UpdateEachSize(std::int64_t n);

    // --- Cut commands (MainDlgCuts.cpp) ---
    void OnSplitBySample();
    void OnSplitBySize();
    void OnSplitByTime();

    // --- Choosers, help, home page (MainDlgChoosers.cpp) ---
    void OnBrowseFolder();
    bool BrowseForFolder(std::string& folder);
    void OnBrowseOutputFile();
    void OnOpenHelp();
    void OnHomepage();
    void OnHelpCommand();

    // --- Source file (MainDlgFile.cpp) ---
    // Opens another source. Every step works on the new file alone: when one fails, the file that
    // was open (if any) stays open as it was, its player included.
    void OnOpenWav();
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
    // A new player for path, opened; nullptr when it could not open it (it has shown why). The
    // current player, if any, is left alone.
    std::unique_ptr<CMediaPlayer> CreatePlayer(const std::string& path);
    void OnCloseFile();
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
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnStartTime();
    void OnEndTime();
    void OnReleasedCaptureSeek(NotifyHeader* header, std::intptr_t* result);
    void OnSeekButtonDown(NotifyHeader* header, std::intptr_t* result);
    void OnSeekButtonUp(NotifyHeader* header, std::intptr_t* result);

    // --- Data ---
    Platform& m_platform;
    CMainApp& m_app;
    std::unique_ptr<DialogWindow> m_pDlg;
    // The one current player; nullptr when no file is open.
    std::unique_ptr<CMediaPlayer> m_pPlayer;
    CSeekSlider m_sliderSeek{m_app};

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
    int m_nSliderPos = 0;  // 0 to 600
    WavLayout m_layout;
    std::string m_strOutputFolder;  // output folder of the multi-piece splits
    int m_nSplitSeconds = 60;
    std::int64_t m_llDuration = 0;  // 100-ns units

  private:
    // Takes one integer field; on failure prompts, focuses it and returns false.
    bool ExchangeInteger(int id, int& member);
    void ShowModeControls(bool bySample, bool bySize, bool byTime);
    // Reads the output folder's edit into m_strOutputFolder each time a piece asks for it.
    FolderSource OutputFolderReader();
    // The player's current position into three time fields, shown; nothing without a player.
    void CapturePosition(int& hour, int& minute, int& second);
    // Closes and deletes the current player, if any; touches no control.
    void ReleasePlayer();

    // Shared with calls posted through the event loop, which do nothing once the window is gone.
    std::shared_ptr<CMainDlg*> m_self = std::make_shared<CMainDlg*>(this);
};

}  // namespace korvane
