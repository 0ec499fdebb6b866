#pragma once
// The six curve colours of attributes and the row painting of every list
// whose rows are attributes (the variable window's list, the rule matrix,
// the data recorder). An attribute's colour is member_palette[colour_index
// mod 6]; colour_index starts at 1, so the first attribute is blue and the
// seventh blue again.

#include <QRgb>
#include <QString>
#include <QStyledItemDelegate>
#include <array>
#include <cstdint>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
struct Member;

// Black, blue, dark cyan, green, red, purple.
extern const std::array<QRgb, 6> member_palette;

// The palette entry of a colour number; a negative number counts from the
// end as its remainder would (-1 is purple), never outside the table.
QRgb member_colour(std::int16_t colour_index);

// The item data role that carries the Member* of a row.
constexpr int kMemberRole = Qt::UserRole;

// The attribute of a row, or null when the row carries none.
Member* member_of(const QModelIndex& index);

// Paints one row of `option.rect` for `member` (null: the background only):
// background and text in the highlight colours when selected, else window
// colour and black; grey text when disabled; the name 4 cw to the right,
// a swatch in the attribute's colour from cw to 3 cw over the middle half of
// the row; the focus rectangle when the row has the focus.
void draw_member_item(QPainter* painter, const QStyleOptionViewItem& option, const Member* member);

// The same row for any name and colour number (the data recorder's
// variables).
void draw_swatch_item(QPainter* painter, const QStyleOptionViewItem& option, const QString& name,
                      std::int16_t colour_index);

// The delegate that paints rows with draw_member_item; rows are one
// character height high.
class MemberItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
