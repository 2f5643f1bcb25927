#pragma once

#include <QFont>
#include <QRect>
#include <string_view>

namespace korvane::qt {

// A dialog's base units in pixels: the average character width and the character height of its
// font. One horizontal dialog unit is x / 4 pixels, one vertical unit y / 8 pixels.
struct DialogBaseUnits {
    int x = 4;
    int y = 8;
};

// Average width as the rounded mean advance of the 52 Latin letters; height as the font's line
// height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// number * numerator / denominator, rounded half away from zero, without intermediate overflow.
int MulDiv(int number, int numerator, int denominator);

// A rectangle in dialog units as pixels.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);

// The template's font when the system has that family, else the system's own dialog font.
QFont DialogFontOf(std::string_view family, int pointSize);

}  // namespace korvane::qt
