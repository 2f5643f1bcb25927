#include "platform/qt/DialogUnits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <cstdint>

namespace korvane::qt {

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits units;
    units.x = std::max(1, (width / 26 + 1) / 2);
    units.y = std::max(1, metrics.height());
    return units;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product) + half;
    const std::int64_t quotient = magnitude / (denominator < 0 ? -denominator : denominator);
    return static_cast<int>(negative ? -quotient : quotient);
}

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
    const int left = MulDiv(x, units.x, 4);
    const int top = MulDiv(y, units.y, 8);
    const int right = MulDiv(x + cx, units.x, 4);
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
