// The window program: Qt for windows, dialogs, boxes and the event loop, GStreamer for playback,
// and the application object that runs the main window.

#include <QApplication>

#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPlatform.h"
#include "ui/MainApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    korvane::qt::QtEventLoop events;
    korvane::GstMediaGraphFactory media(events);
    korvane::qt::QtPlatform platform(events, media);

    korvane::CMainApp app(platform.platform());
    app.InitInstance();
    return 0;
}
