#include "widgets/rule_net_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

QIcon rule_net_icon() {
    static const QIcon icon = [] {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(1, 4, 10, 6);
        p.drawRect(1, 22, 10, 6);
        p.drawLine(11, 7, 17, 12);
        p.drawLine(11, 25, 17, 20);
        p.drawPolygon(QPolygon({QPoint(17, 6), QPoint(17, 26), QPoint(30, 16)}));
        return QIcon(pixmap);
    }();
    return icon;
}
