// The window program: Qt for windows, dialogs and boxes, GStreamer for playback, and the
// application object that runs the main window.

#include <QApplication>
#include <memory>

#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtPlatform.h"
#include "ui/MainApp.h"

namespace {

// The media graphs post their events through the window system, which the Qt platform creates;
// the platform in turn is given the media factory. This one stands in until the real factory
// can be made.
class DeferredMediaFactory final : public korvane::MediaGraphFactory {
  public:
    void Attach(std::unique_ptr<korvane::MediaGraphFactory> factory) {
        factory_ = std::move(factory);
    }

    korvane::HResult CreateGraph(std::shared_ptr<korvane::MediaGraph>& out) override {
        return factory_ ? factory_->CreateGraph(out) : korvane::E_UNEXPECTED;
    }
    korvane::HResult MeasureDuration(const std::string& path, std::int64_t& length) override {
        return factory_ ? factory_->MeasureDuration(path, length) : korvane::E_UNEXPECTED;
    }

  private:
    std::unique_ptr<korvane::MediaGraphFactory> factory_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    DeferredMediaFactory media;
    korvane::qt::QtPlatform platform(media);
    media.Attach(std::make_unique<korvane::GstMediaGraphFactory>(platform.windows()));

    korvane::CMainApp app(platform.platform());
    app.InitInstance();
    return 0;
}
