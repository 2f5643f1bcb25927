#include "platform/qt/QtIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/DialogTemplate.h"

namespace korvane::qt {

QIcon IconFromResource(int iconId) {
    if (iconId != form::kApplicationIcon) {
        return QIcon();
    }
    // Rendered here rather than through an icon-engine plugin, so that it works wherever the
    // program runs.
    QSvgRenderer renderer(QStringLiteral(":/korvane/icons/korvane.svg"));
    if (!renderer.isValid()) {
        return QIcon();
    }
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace korvane::qt
