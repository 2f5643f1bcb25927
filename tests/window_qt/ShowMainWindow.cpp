// Shows the main window as the program does at start and keeps it on the screen until its
// standard input closes: the window that the accessibility check looks at. Prints "shown" once
// the window is on the screen. Home folder and settings go to a scratch folder; the sound plays
// into GStreamer's fake sink, in real time.

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "WindowQtSupport.h"
#include "platform/gst/GstAudioDecoder.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "tests/support/WavFixtures.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"

int main(int argc, char** argv) {
    const korvane::test::TempFolder scratch;
    korvane::windowtest::UseScratchHome(scratch.path());
    QApplication application(argc, argv);

    korvane::qt::QtEventLoop events;
    korvane::GstMediaGraphFactory media(events, "fakesink sync=true");
    korvane::GstAudioDecoders decoders;
    korvane::qt::QtPlatform platform(events, media, decoders);
    platform.platform().settings.SetRegistryKey("Morrowlake");
    korvane::CMainApp app(platform.platform());
    korvane::CMainDlg dlg(platform.platform(), app);
    dlg.Create();
    QWidget* window = korvane::qt::WidgetOf(dlg.OwnerWindow());
    window->show();
    window->activateWindow();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);  // quit() would ask the window to close first
        }
    });
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        // A line that never arrives fails the check that waits for it.
        (void)std::fflush(stdout);
    });
    const int result = QApplication::exec();
    dlg.DestroyWindow();
    return result;
}
