#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/Platform.h"

namespace korvane {

// The user's home folder: $HOME, else the password database's entry, else "/".
std::string HomeFolderFromEnvironment();

// The application: names the settings store's company key, runs the main window and ends when it
// ends.
class CMainApp {
  public:
    using HomeFolderSource = std::function<std::string()>;

    explicit CMainApp(Platform& platform, HomeFolderSource homeFolder = HomeFolderFromEnvironment,
                      std::string startupFile = {});

    // Runs the whole application; returns false, as there is nothing left to run afterwards.
    bool InitInstance();

    // Defaults of the two remembered outputs: the home folder with a trailing "/", and clip1.wav
    // in it.
    std::string DefaultOutputFolder() const;
    std::string DefaultOutputFile() const;

    // The file given on the command line, opened as if chosen with "Open WAV" once the main window
    // shows; empty: none.
    const std::string& StartupFile() const { return m_startupFile; }
    void SetStartupFile(std::string path) { m_startupFile = std::move(path); }

    // A run begins: what is said once a run may be said again.
    void StartRun() { m_toldNoSoundOutput = false; }
    // True the first time in a run that playback is silent for want of a sound output: the user
    // is told once a run.
    bool FirstSilentPlayback() { return !std::exchange(m_toldNoSoundOutput, true); }

  private:
    Platform& m_platform;
    HomeFolderSource m_homeFolder;
    bool m_toldNoSoundOutput = false;
    std::string m_startupFile;
};

}  // namespace korvane
