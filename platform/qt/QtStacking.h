#pragma once

#include <QWidget>

#include "platform/Stacking.h"

namespace korvane::qt {

// Keeps a top-level widget above the windows that are not (the window system's stay-on-top
// state), or lets it go back among them, without re-creating its native window.
void SetStaysOnTop(QWidget* widget, bool onTop);

// Shows, hides, raises or keeps a top-level widget above the others.
void StackWidget(QWidget* widget, WindowStacking stacking);

}  // namespace korvane::qt
