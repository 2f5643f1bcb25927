// The window program: Qt for windows, dialogs and boxes, GStreamer for playback, and the
// application object that runs the main window.

#include <QApplication>
#include <memory>

#include "platform/DeferredMediaGraphFactory.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtPlatform.h"
#include "ui/MainApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    korvane::DeferredMediaGraphFactory media;
    korvane::qt::QtPlatform platform(media);
    media.Attach(std::make_unique<korvane::GstMediaGraphFactory>(platform.windows()));

    korvane::CMainApp app(platform.platform());
    app.InitInstance();
    return 0;
}
