#include "widgets/drawing_tools.h"

#include <QFont>
#include <QMap>
#include <QPainter>
#include <QPixmap>

#include "model/ruleset.h"

namespace {

constexpr int kSize = 32;
constexpr int kHot = 10;

// The sign beside the cross-hair of an operator tool.
QString tool_sign(int command) {
    return command == CMD_DRAW_WEIGHTING ? QStringLiteral("w")
                                         : operator_sign(tool_op_type(command));
}

QCursor make_cursor(int command) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The cross-hair, black on a white halo so it shows on any background.
    for (const auto& [colour, width] : {std::pair{Qt::white, 3}, std::pair{Qt::black, 1}}) {
        p.setPen(QPen(colour, width));
        p.drawLine(kHot - 8, kHot, kHot + 8, kHot);
        p.drawLine(kHot, kHot - 8, kHot, kHot + 8);
    }
    const QRect sign(kHot + 3, kHot + 3, kSize - kHot - 4, kSize - kHot - 4);
    p.setPen(Qt::black);
    switch (command) {
        case CMD_DRAW_CONNECTION:
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(sign.topLeft() + QPoint(2, 2), sign.bottomRight() - QPoint(2, 2));
            break;
        case CMD_DRAW_VARIABLE:
            p.fillRect(sign.adjusted(1, 4, -1, -4), Qt::white);
            p.drawRect(sign.adjusted(1, 4, -1, -4));
            break;
        case CMD_DRAW_RULE_SET:
            p.fillRect(sign.adjusted(4, 1, -4, -1), Qt::white);
            p.drawRect(sign.adjusted(4, 1, -4, -1));
            break;
        default: {
            QFont font;
            font.setPixelSize(14);
            font.setBold(true);
            p.setFont(font);
            p.drawText(sign, Qt::AlignCenter, tool_sign(command));
            break;
        }
    }
    return QCursor(pixmap, kHot, kHot);
}

}  // namespace

std::int16_t tool_op_type(int command) {
    switch (command) {
        case CMD_DRAW_AND:
            return OP_AND;
        case CMD_DRAW_OR:
            return OP_OR;
        case CMD_DRAW_AVERAGE:
            return OP_AVERAGE;
        case CMD_DRAW_PRODUCT:
            return OP_PRODUCT;
        case CMD_DRAW_SUM:
            return OP_SUM;
        case CMD_DRAW_GAMMA:
            return OP_GAMMA;
        case CMD_DRAW_WEIGHTING:
            return OP_WEIGHT;
        default:
            return -1;
    }
}

QString operator_sign(std::int16_t op_type) {
    switch (op_type) {
        case OP_AND:
            return QStringLiteral("&");
        case OP_OR:
            return QStringLiteral("≥1");
        case OP_AVERAGE:
            return QStringLiteral("∅");
        case OP_PRODUCT:
            return QStringLiteral("∗");
        case OP_SUM:
            return QStringLiteral("+");
        case OP_GAMMA:
            return QStringLiteral("γ");
        default:
            return {};
    }
}

QCursor tool_cursor(int command) {
    if (command < CMD_DRAW_VARIABLE || command > CMD_DRAW_WEIGHTING) {
        return QCursor(Qt::ArrowCursor);
    }
    static QMap<int, QCursor> made;
    auto it = made.find(command);
    if (it == made.end()) {
        it = made.insert(command, make_cursor(command));
    }
    return *it;
}
