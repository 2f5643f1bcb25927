/*
 * Converts dialog-template measurements to pixels for a given font. The base units come from the
 * font's metrics, the widening percentage is worked out from those units and the static texts, and
 * rectangles are then mapped with both. All scaling goes through one rounding helper.
 */
#include "platform/qt/DialogUnits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cstdint>

namespace korvane::qt {

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits units;
    // width / 26 is twice the mean advance, so adding 1 before halving rounds it: a width of 390
    // gives 15, then 8.
    units.x = std::max(1, (width / 26 + 1) / 2);
    units.y = std::max(1, metrics.height());
    return units;
}

int WidenPercentToFit(const DialogBaseUnits& units, const QFont& font,
                      std::span<const form::ControlTemplate> controls) {
    const QFontMetrics metrics(font);
    int percent = 100;
    for (const form::ControlTemplate& control : controls) {
        if (control.kind != form::ControlKind::Static || control.text.empty() || control.cx <= 0) {
            continue;
        }
        const QString text =
            QString::fromUtf8(control.text.data(), static_cast<qsizetype>(control.text.size()));
        const int needed = metrics.horizontalAdvance(text) + 1;
        // Leaves out widenPercent, so the result is relative to the unwidened dialog.
        const int width = MulDiv(control.cx, units.x, 4);
        if (needed > width && width > 0) {
            // Rounds up so the text still fits: 101 pixels needed in 80 gives 127, not 126.
            percent = std::max(percent, (needed * 100 + width - 1) / width);
        }
    }
    return percent;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    // Half the divisor is added to the magnitude and the sign restored afterwards, so 21 / 2 gives
    // 11 and -21 / 2 gives -11.
    const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product) + half;
    const std::int64_t quotient = magnitude / (denominator < 0 ? -denominator : denominator);
    return static_cast<int>(negative ? -quotient : quotient);
}

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
    // The percentage is folded into the numerator, hence 400 (4 * 100) below and a single
    // rounding.
    const int perFourUnits = units.x * units.widenPercent;
    const int left = MulDiv(x, perFourUnits, 400);
    const int top = MulDiv(y, units.y, 8);
    // Edges are mapped, not sizes, so adjoining rectangles share an edge. With x = 2, cx = 1 and
    // 7-pixel units at 100 percent, the edges are 4 and 5, a width of 1.
    const int right = MulDiv(x + cx, perFourUnits, 400);
    const int bottom = MulDiv(y + cy, units.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

QFont DialogFontOf(std::string_view family, int pointSize) {
    const QString name = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
    if (!name.isEmpty() && pointSize > 0 && QFontDatabase::hasFamily(name)) {
        QFont font(name);
        font.setPointSize(pointSize);
        return font;
    }
    return QApplication::font("QDialog");
}

}  // namespace korvane::qt
