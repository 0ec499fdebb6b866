#include "widgets/member_palette.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "model/variable.h"
#include "widgets/char_units.h"

const std::array<QRgb, 6> member_palette = {
    qRgb(0, 0, 0),   qRgb(0, 0, 255), qRgb(0, 127, 127),
    qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(127, 0, 127),
};

QRgb member_colour(std::int16_t colour_index) {
    const int n = static_cast<int>(member_palette.size());
    return member_palette[static_cast<std::size_t>((colour_index % n + n) % n)];
}

Member* member_of(const QModelIndex& index) {
    return static_cast<Member*>(index.data(kMemberRole).value<void*>());
}

namespace {

// The row of draw_swatch_item; `name` null paints the background only.
void draw_row(QPainter* painter, const QStyleOptionViewItem& option, const QString* name,
              std::int16_t colour_index) {
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    QColor text = selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black);
    if (!(option.state & QStyle::State_Enabled)) {
        text = pal.color(QPalette::Disabled, QPalette::Text);
    }
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    if (name) {
        const int cw = char_width;
        painter->setPen(text);
        painter->drawText(r.adjusted(4 * cw, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, *name);
        const int h = r.height();
        const QRect swatch(r.left() + cw, r.top() + h / 4, 2 * cw, 3 * h / 4 - h / 4);
        painter->fillRect(swatch, QColor(member_colour(colour_index)));
        painter->setPen(QPen(text, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor =
            selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
    painter->restore();
}

}  // namespace

void draw_swatch_item(QPainter* painter, const QStyleOptionViewItem& option, const QString& name,
                      std::int16_t colour_index) {
    draw_row(painter, option, &name, colour_index);
}

void draw_member_item(QPainter* painter, const QStyleOptionViewItem& option, const Member* member) {
    if (!member) {
        draw_row(painter, option, nullptr, 0);
        return;
    }
    draw_swatch_item(painter, option, QString::fromUtf8(member->name), member->colour_index);
}

void MemberItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    draw_member_item(painter, option, member_of(index));
}

QSize MemberItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), char_height};
}
