#pragma once

#include <QFont>
#include <QRect>
#include <span>
#include <string_view>

#include "platform/DialogTemplate.h"

namespace korvane::qt {

// A dialog's base units in pixels: the average character width and the character height of its
// font. One horizontal dialog unit is x / 4 pixels (times widenPercent / 100), one vertical unit
// y / 8 pixels.
struct DialogBaseUnits {
    int x = 4;
    int y = 8;
    int widenPercent = 100;
};

// Average width as the rounded mean advance of the 52 Latin letters; height as the font's line
// height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// How much wider, in percent (100 or more), the dialog must be for every static text of the
// template to fit its rectangle in font. A font wider than the one the template was laid out for
// widens the window instead of clipping its labels.
int WidenPercentToFit(const DialogBaseUnits& units, const QFont& font,
                      std::span<const form::ControlTemplate> controls);

// number * numerator / denominator, rounded half away from zero, without intermediate overflow.
int MulDiv(int number, int numerator, int denominator);

// A rectangle in dialog units as pixels.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);

// The template's font when the system has that family, else the system's own dialog font.
QFont DialogFontOf(std::string_view family, int pointSize);

}  // namespace korvane::qt
