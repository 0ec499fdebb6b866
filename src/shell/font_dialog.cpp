#include "shell/font_dialog.h"

#include <QCloseEvent>
#include <QListWidget>

#include "shell/font_service.h"

QList<FontFace> font_faces() {
    return {};
}

void font_sizes_merge(QStringList& sizes, const FontFace& face) {
    (void)sizes;
    (void)face;
}

FontDialog::FontDialog(QWidget* owner, const QString& face, int points, int font_type,
                       const QList<FontFace>& faces)
    : QDialog(owner),
      faces_(faces),
      face_(face),
      size_text_(QString::number(points)),
      font_type_(font_type) {
    face_list_ = new QListWidget(this);
    size_list_ = new QListWidget(this);
}

int FontDialog::points() const {
    return size_text_.trimmed().toInt();
}

void FontDialog::reject() {}

void FontDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void font_dialog(QWidget* owner, QString& face, int& points, int& font_type) {
    FontDialog dialog(owner, face, points, font_type);
    dialog.exec();
    face = dialog.face();
    points = dialog.points();
    font_type = dialog.font_type();
}
