#pragma once

// The main window's controller: the view (built from template IDD_MAIN) calls its handlers. The
// handlers are spread over one file per concern:
//   MainDlg.cpp          construction, the run, window-wide handlers
//   MainDlgControls.cpp  field exchange, initialisation, split modes, the up-downs
//   MainDlgCuts.cpp      the Start buttons
//   MainDlgChoosers.cpp  output choosers, help and home page
//   MainDlgFile.cpp      opening and closing the source
//   MainDlgTransport.cpp transport buttons, position readout and seek slider
//   MainDlgMarks.cpp     the waveform, the marks, their import and export
//   MainDlgWaveform.cpp  the waveform's zoom, its lanes' names and the scan's progress
//   MainDlgMenus.cpp     the menus and keys: what can act now, their own handlers, the status bar

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CutJob.h"
#include "engine/LevelSummary.h"
#include "engine/OpenWav.h"
#include "engine/Silence.h"
#include "engine/Snap.h"
#include "engine/WavLayout.h"
#include "engine/WavMarkers.h"
#include "platform/Platform.h"
#include "player/MediaPlayer.h"
#include "ui/Marks.h"
#include "ui/MarksStore.h"
#include "ui/MarksTable.h"
#include "ui/RecentFiles.h"
#include "ui/SeekSlider.h"
#include "ui/SelectionBar.h"
#include "ui/SilenceFinder.h"
#include "ui/SourceFile.h"
#include "ui/WaveformController.h"
#include "ui/WindowCut.h"

namespace korvane {

class CMainApp;

// Where the samples of layout lie and their format, for the player and the decoders: integer or
// float PCM, and IMA or Microsoft ADPCM blocks; nothing for other formats.
std::optional<RawPcmSource> RawSourceOf(const WavLayout& layout);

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

class CMainDlg : public MainWindowController, public PlayerOwner, public WaveformOwner {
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
    const Window* OwnerWindow() const { return m_view.get(); }

    // The open source file: its path, descriptor, layout, length and title; empty when none is
    // open.
    const SourceFile& Source() const { return m_source; }
    // The one current player; nullptr when no file is open.
    const CMediaPlayer* Player() const { return m_pPlayer.get(); }

    // --- The player's owner (MainDlgTransport.cpp, MainDlgFile.cpp) ---
    Rect OwnerWindowRect() const override;
    // Shows the position in the readout and on the slider.
    void OnPositionTick(std::int64_t position, std::int64_t stop) override;
    // Closes the file once the preview window's own event handling is over.
    void OnPreviewCloseRequested() override;
    void UpdateOwner() override;
    void StackOwner(WindowStacking stacking) override;

    // --- Window as a whole (MainDlg.cpp) ---
    void OnSysCommand(unsigned nID) override;
    void OnPaint() override;
    void OnClose() override;
    // The close box saves the output folder, closes the file and ends the window. Escape stops
    // playback; neither it nor Enter ever ends the window.
    void OnCancel() override;

    // --- Controls, fields and modes (MainDlgControls.cpp) ---
    // true: takes the bound fields from the controls, stopping at the first integer field that
    // does not parse (prompted, focused, false returned); false: shows the members in the controls.
    bool UpdateData(bool saveAndValidate);
    void OnModeBySample() override;
    void OnModeBySize() override;
    void OnModeByTime() override;
    // Shows the size of each piece for the count the up-down moves to; never refuses the step.
    bool OnDeltaposSplitCount(int pos, int delta) override;
    // Shows the size of each piece for a typed count at once; nothing while the text is not a
    // count of at least one.
    void OnSplitCountEdited() override;

    // --- Cut commands (MainDlgCuts.cpp) ---
    // A cut runs on its worker from its Start button until its ending has been shown; meanwhile
    // the commands that would change the file, the marks or the fields do nothing.
    bool CutRunning() const { return m_cut != nullptr; }
    void OnSplitBySample() override;
    void OnSplitBySize() override;
    void OnSplitByTime() override;
    // Cuts the file at every mark into the output folder, the pieces named by the name template.
    void OnSplitByMarks() override;

    // --- Choosers, help, home page (MainDlgChoosers.cpp) ---
    void OnBrowseFolder() override;
    void OnBrowseOutputFile() override;
    void OnOpenHelp() override;
    void OnHomepage() override;

    // --- The waveform and the marks (MainDlgMarks.cpp) ---
    void OnModeByMarks() override;
    // A mark at the play position.
    void OnAddMark() override;
    // A region of the selection ("Add region", key R); nothing without one.
    void OnAddRegion() override;
    // Removes every mark and region in one undo step; nothing without any.
    void OnClearMarks() override;
    void OnImportMarks() override;
    void OnExportMarks() override;
    // "Save marks into the file": the marks (regions too, and the notes the file's markers had)
    // replace the markers inside the open file, in place (MainDlgFileMarkers.cpp).
    void OnSaveMarksIntoFile() override;
    // "Save marks into a copy...": asks for a new file (in the source's folder, ".wav" added to a
    // name without an extension) and writes a copy of the open file with the marks as its
    // markers; an existing file, the source too, is refused (MainDlgFileMarkers.cpp).
    void OnSaveMarksIntoCopy() override;
    // Opens the "Find silences" dialog over the open file (nothing while it is open already): its
    // gaps are shaded on the waveform while it is open, and on OK its cuts become marks, labelled
    // "1", "2", ..., in one undo step. It starts with the settings the user last left in it.
    void OnFindSilences() override;
    // The open "Find silences" dialog's controller; nullptr when none is open.
    const CSilenceFinder* SilenceFinder() const { return m_silenceFinder.get(); }
    void OnUndoMarks() override;
    void OnRedoMarks() override;
    void OnWaveSeek(std::int64_t frame) override;
    // The frames dragged out on the waveform become the selection (MainDlgSelection.cpp).
    void OnWaveSpan(std::int64_t first, std::int64_t end) override;
    // The selection of the open file in exact frames; nothing when there is none.
    std::optional<FrameRange> Selection() const { return m_selection; }
    const Marks& MarksOfFile() const { return m_marks; }
    const WaveformController* Waveform() const { return m_waveform.get(); }

    // --- The waveform's zoom (MainDlgWaveform.cpp) ---
    // In and out around the play line (or the middle), the whole file, and the selection.
    void OnZoomIn() override;
    void OnZoomOut() override;
    void OnZoomFit() override;
    void OnZoomToSelection() override;

    // --- Snapping to zero crossings (MainDlgSnap.cpp) ---
    // Z: the selected marks (a region's start and end), or without a selected mark the
    // selection's ends, move to the nearest frame within 10 ms where the sum of the channels
    // changes sign (else the frame of least absolute sum there); the marks in one undo step.
    void OnSnapToZeroCrossing() override;
    // "Snap new marks to zero crossings", kept in the settings: while on, "Add mark" and "Add
    // region" put their frames on zero crossings.
    void OnSnapNewMarks(bool on) override;
    bool SnapsNewMarks() const { return m_snapNewMarks; }

    // --- The menus, the keys and the status bar (MainDlgMenus.cpp) ---
    // A command greys while it can not act; during a cut every command that would change the
    // file, the marks or the fields.
    bool CanRun(WindowCommand command) const override;
    bool CanPress(void (MainWindowController::*handler)()) const override;
    void OnStartCut() override;
    void OnQuit() override;
    void OnAbout() override;
    // A box listing every key of the window, from the table that binds them.
    void OnKeyboardShortcuts() override;
    // Opens the chosen file as "Open WAV" does; a file that no longer opens leaves the list.
    void OnOpenRecent(const std::string& chosen) override;
    // The selected marks and regions go, in one undo step; every mark is selected.
    void OnDeleteMarks() override;
    void OnSelectAllMarks() override;
    const RecentFiles& Recent() const { return m_recentFiles; }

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
    void OnCloseFile() override;

    // --- Transport, readout, seek slider (MainDlgTransport.cpp) ---
    void OnPlay() override;
    void OnPause() override;
    void OnStop() override;
    void OnStartTime() override;
    void OnEndTime() override;
    void OnReleasedCaptureSeek() override;
    void OnSeekStepped() override;
    void OnSeekButtonDown() override;
    void OnSeekButtonUp() override;

    // --- What assistive technology reads (MainDlgAccess.cpp) ---
    // The time slider position pos stands for, "H:MM:SS"; empty while no length is known.
    std::string SeekPosText(int pos) const override;

    // --- Listening (MainDlgTransport.cpp) ---
    // Space: pauses while playing, else plays on from the position.
    void OnPlayPause() override;
    // Plays the selection once and stops at its end, or over and over until stopped; nothing
    // without a selection.
    void OnPlaySelection() override;
    void OnLoopSelection() override;
    // Plays on from the selected mark (a region from its start); nothing without one.
    void OnPlayFromMark() override;
    // Plays kAroundMarkSeconds on each side of the selected mark (a region's start), once.
    void OnPlayAroundMark() override;
    static constexpr std::int64_t kAroundMarkSeconds = 2;

  private:
    // --- The menus and the status bar (MainDlgMenus.cpp) ---
    void InitCommands();
    void ShowRecentFiles();
    // A file opened: it heads Open Recent, its format shows, and note (or nothing) as the outcome.
    void ShowOpenedFile(const std::string& note);
    void ShowClosedFile();
    // The play position, in 100-ns units, as H:MM:SS.mmm.
    void ShowPlayPosition(std::int64_t position);
    // The cut has ended and its ending been shown: its outcome in the status bar.
    void OnCutEnded(const CutOutcome& outcome);
    // The marks were written to path: "N marks " + how + " " + path, in the status bar.
    void ShowMarksWritten(const std::string& how, const std::string& path);

    // A file chooser over the window that opens in the source's folder and shows filterPattern.
    FileChooserRequest ChooserInSourceFolder(const char* title, const char* filterName,
                                             const char* filterPattern) const;
    // The file chooser of the marks import and export: cue sheets and label files.
    FileChooserRequest ListChooserRequest(const char* title) const;
    bool OnInitDialog();
    // The waveform, the marks table and the position timer, once the window is there.
    void InitMarks();
    // A file opened: its marks (kept from earlier in the run), its summary, its waveform, the
    // window's title. Closed: all of them emptied.
    void OnSourceOpened();
    // The open file's own markers become its marks; where marks were kept for it too, the user
    // chooses (MainDlgFileMarkers.cpp).
    void TakeFileMarkers();
    void OnSourceClosed();
    void StopSummary();
    // Starts the open file's level summary; the columns the waveform pulls from it, or none
    // when no summary could start.
    ColumnSource StartSummary();
    // Closes the "Find silences" dialog, if open, keeping its settings for the next one; its
    // gaps leave the waveform. Before the source or the summary it reads goes.
    void CloseSilenceFinder();
    void ShowGaps(const std::vector<FrameSpan>& gaps);
    // The marks kept for the open file between runs (none when it changed since: a note says
    // so); and the marks kept again after a change.
    std::vector<Mark> KeptMarks();
    void KeepMarks();
    // Keeps the marks under the open file's identity as it is now, changed or not.
    void KeepMarksOfFile();
    // Marks imported or found: added to the marks, or, where there are marks already and the
    // user says so, in their place (one undo step either way).
    void TakeNewMarks(const std::vector<Mark>& marks);
    // A summary of the frames a decoder gives, for a format the summary does not read itself;
    // null when no decoder takes the file.
    std::unique_ptr<LevelSummary> StartDecodedSummary(std::int64_t totalFrames,
                                                      const LevelSummary::Finished& ended);
    void OnPlayerPositionTimer();
    // The open file's channels' names: the iXML's tracks, else the speakers of its channel mask
    // (a plain stereo file's left and right, "Mono"); empty where neither tells
    // (MainDlgWaveform.cpp).
    std::vector<std::string> ChannelNames() const;
    // The summary's progress in the status bar while it runs; empty once it has ended.
    void StartScanStatus();
    void ShowScanStatus();
    void EndScanStatus();

    // --- Snapping (MainDlgSnap.cpp) ---
    // Reads the option "Snap new marks to zero crossings" from the settings.
    void InitSnap();
    // A snapper of the open file's zero crossings; nothing, after a box that says why unless
    // quietly, when the open file's frames can not be snapped.
    std::optional<Snapper> ZeroCrossingSnapper(bool quietly);
    // A frame where a new mark goes: on a zero crossing in [low, high] while the option is on and
    // the file's frames can be snapped; nothing after a box when the file could not be read.
    std::optional<std::int64_t> NewMarkFrame(std::int64_t frame, std::int64_t low,
                                             std::int64_t high);
    // The box of a snap whose samples could not be read.
    void ShowSnapReadFailure(const Snapper& snapper);
    // --- The selection (MainDlgSelection.cpp) ---
    enum class SelectionSource { Waveform, Bar, Fields, PlayPosition };
    void InitSelection();
    // A file opened or closed: no selection, and the fields show none.
    void ResetSelection();
    // The selection, limited to the data (empty: none), shown everywhere; the six fields are
    // written unless they gave it.
    void SetSelection(std::optional<FrameRange> range, SelectionSource source);
    void ShowSelection();
    // The selection's start and end in whole seconds, rounded down; 0 and 0 for none.
    std::pair<std::int64_t, std::int64_t> SelectionSeconds() const;
    void WriteSelectionFields();
    // The six fields' start and end in seconds, as typed; nothing while one does not parse.
    std::optional<std::pair<std::int64_t, std::int64_t>> TypedSeconds() const;
    // Exactly start to end seconds; an end at or past the last whole second reaches the end of
    // the data. Nothing for an empty or reversed range.
    std::optional<FrameRange> SelectionOfSeconds(std::int64_t start, std::int64_t end) const;
    // Fields typed since the selection was shown become the selection (at each timer tick).
    void FollowTimeFields();
    std::int64_t PlayFrame() const;
    // "Start Time" (start) or "End Time": that end of the selection at the exact play position.
    void SelectFromPlayPosition(bool start);
    // The By sample plan: exactly the selection, or the typed fields after the seed's checks.
    PlanBuilder BySamplePlan();
    // The names By marks would write, in the marks table (or why they would be refused); again
    // whenever the marks or the name template change.
    void ShowPieceNames();
    void UpdateEachSize(std::int64_t n);
    // Takes one integer field; on failure prompts, focuses it and returns false.
    bool ExchangeInteger(MainField field, int& member);
    // Reads the output folder's edit into m_strOutputFolder and returns it.
    std::string OutputFolder();
    // Whether the share_extents setting is on.
    bool ShareExtentsSetting();
    // Cuts the open source by the plan buildPlan makes (its pieces named by naming, where given),
    // with the window's boxes, wait cursor and progress.
    void StartCut(PlanBuilder buildPlan, std::optional<PieceNaming> naming = std::nullopt);
    // The close box during a cut: asks whether to stop it; on Yes stops it and waits for it.
    // False when the cut goes on (and the window with it).
    bool StopCutToClose();
    // The player's current position into three time fields, shown; nothing without a player.
    void CapturePosition(int& hour, int& minute, int& second);

    // The application's start-up file, if it has one.
    void OnOpenStartupFile();
    // The length of the opened source in 100-ns units: what the file gives (its fact frames, or its
    // sample bytes over the byte rate), else what the media-graph service measures; nothing when
    // neither knows it or it is 0.
    std::optional<std::int64_t> QueryTotalTime(const OpenedWav& wav);
    // A file OpenWav refused as not a WAV it can cut, opened for listening and watching when the
    // media graph can tell its length; nothing when it can not.
    std::optional<SourceFile> OpenForListening(const std::string& path,
                                               const std::string& fileTitle, Failure why);
    // True, after "Please open a WAV file first!", when no file is open.
    bool RefuseWithoutOpenFile();
    // True, after a box that says so with its reason, when the open file is one the window does
    // not cut.
    bool RefuseCutOfNotCuttable();
    // True, after the box saying why, when no file is open or it is not a WAV to write markers
    // into.
    bool RefuseMarkerSave();
    // The marks as markers, with the notes the open file's markers had at their frames.
    std::vector<WavMarker> MarkersToSave() const;
    // A new player for path, opened; nullptr when it could not open it (it has shown why). Integer
    // and float PCM, by the probed layout, plays as its sample bytes. The current player, if any,
    // is left alone.
    std::unique_ptr<CMediaPlayer> CreatePlayer(const std::string& path, const WavLayout& layout);
    // Closes and deletes the current player, if any, and shows position 0 in the readout and on
    // the slider.
    void DestroyPlayer();
    // Closes and deletes the current player, if any; touches no control.
    void ReleasePlayer();

    // Shows position in the readout and on the slider, where stop is the whole length; frozen
    // while the left button is held on the slider.
    void UpdatePosition(std::int64_t position, std::int64_t stop);
    // Seeks the player to the time that slider position p stands for; false without a player or
    // while its stop position is 0.
    bool SeekToSliderPos(int p);
    // After a seek: the readouts and the play line show where the player is now.
    void ShowPlayerPosition();
    // Plays frames [first, end) of the open file once, or over and over.
    void PlayFrames(std::int64_t first, std::int64_t end, bool loop);
    // The first selected mark's frame (a region's start); nothing when none is selected.
    std::optional<std::int64_t> SelectedMarkFrame() const;
    // The first time in a run that playback is silent, says why (unless told not to again).
    void NoteSilentPlayback();

    Platform& m_platform;
    CMainApp& m_app;
    std::unique_ptr<MainWindowView> m_view;
    // The one current player; nullptr when no file is open.
    std::unique_ptr<CMediaPlayer> m_pPlayer;
    CSeekSlider m_sliderSeek;

    // The open source; every "is a file open?" asks it.
    SourceFile m_source;
    int m_nStartHour = 0;
    int m_nStartMinute = 0;
    int m_nStartSecond = 0;
    int m_nEndHour = 0;
    int m_nEndMinute = 0;
    int m_nEndSecond = 0;
    std::string m_strOutputFile;  // output of the range cut
    int m_nSplitCount = 2;
    std::string m_strOutputFolder;  // output folder of the multi-piece splits
    int m_nSplitSeconds = kDefaultSplitSeconds;

    Marks m_marks;
    std::unique_ptr<WaveformController> m_waveform;
    std::unique_ptr<MarksTable> m_marksTable;
    std::shared_ptr<LevelSummary> m_summary;  // shared with the waveform's column source
    std::map<std::string, std::vector<Mark>> m_marksByFile;  // for the run, by path
    std::map<std::int64_t, std::string> m_fileMarkerNotes;   // the open file's, by frame
    SplitMode m_mode = SplitMode::BySample;
    std::optional<FrameRange> m_selection;  // the By sample range, in exact frames
    std::string m_shownNameTemplate;        // the template the marks table's names follow
    MarksStore m_marksStore{MarksStore::DefaultFolder()};
    std::vector<Mark> m_keptMarks;  // as last kept for the open file
    std::string m_pendingNote;      // for the status line once the file shows
    std::unique_ptr<SelectionBar> m_selectionBar;
    TimerId m_positionTimer = 0;
    TimerId m_scanTimer = 0;  // the scan's progress in the status bar
    std::int64_t m_lastPlayerPos = -1;
    std::int64_t m_soughtPos = -1;  // the position the waveform last sought, and its exact frame
    std::int64_t m_soughtFrame = 0;
    int m_marksSubscription = 0;
    std::unique_ptr<CSilenceFinder> m_silenceFinder;
    std::unique_ptr<CWindowCut> m_cut;  // the cut running, if any
    RecentFiles m_recentFiles{m_platform.settings};
    SilenceOptions m_silenceOptions;  // as the user last left them, for the run
    bool m_snapNewMarks = false;      // "Snap new marks to zero crossings"

    // Shared with calls posted through the event loop, which do nothing once the window is gone.
    std::shared_ptr<CMainDlg*> m_self = std::make_shared<CMainDlg*>(this);
};

}  // namespace korvane
