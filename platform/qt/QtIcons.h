#pragma once

#include <QIcon>

namespace korvane::qt {

// The icon of a resource id (the application icon, 128), drawn from its SVG at the usual sizes;
// a null icon for an unknown id.
QIcon IconFromResource(int iconId);

}  // namespace korvane::qt
