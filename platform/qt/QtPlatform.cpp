#include "platform/qt/QtPlatform.h"

namespace korvane::qt {

QtPlatform::QtPlatform(MediaGraphFactory& media)
    : boxes_(windows_), choosers_(windows_), dialogs_(windows_), platform_{boxes_,   choosers_,
                                                                           shell_,   settings_,
                                                                           windows_, dialogs_,
                                                                           media} {}

}  // namespace korvane::qt
