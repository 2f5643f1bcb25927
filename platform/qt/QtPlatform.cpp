#include "platform/qt/QtPlatform.h"

namespace korvane::qt {

QtPlatform::QtPlatform(EventLoop& events, MediaBackend& media)
    : boxes_(windows_), choosers_(windows_), dialogs_(windows_), platform_{boxes_,   choosers_,
                                                                           shell_,   settings_,
                                                                           windows_, dialogs_,
                                                                           events,   previews_,
                                                                           media} {}

}  // namespace korvane::qt
