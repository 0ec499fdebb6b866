#include "shell/font_dialog.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <iterator>

#include "widgets/control_id.h"
#include "widgets/dialog_size.h"
#include "widgets/font_service.h"

namespace {

// The dialog's size in dialog units: the smallest it is shown at.
constexpr QSize kFontDialogUnits(212, 100);

// The type of the face chosen last: what OK gives when no face is selected.
int g_last_font_type = 0;

// Pads to two characters, so that sorting as text is sorting by number for sizes below 100: 8
// gives " 8", which comes before "10". Lookups in the size list must use this form too.
QString size_text(int points) {
    return QString::asprintf("%2d", points);
}

}  // namespace

QList<FontFace> font_faces() {
    QList<FontFace> faces;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (QFontDatabase::isPrivateFamily(family)) {
            continue;
        }
        FontFace face{family, FONT_TYPE_TRUETYPE, {}};
        if (!QFontDatabase::isScalable(family)) {
            face.type = FONT_TYPE_RASTER;
            face.sizes = QFontDatabase::pointSizes(family);
            // A bitmap face that reports no point sizes is asked for the smooth sizes of its first
            // style. value(0) gives an empty style name when there are no styles, where an index
            // would run out of range.
            if (face.sizes.isEmpty()) {
                const QStringList styles = QFontDatabase::styles(family);
                face.sizes = QFontDatabase::smoothSizes(family, styles.value(0));
            }
        }
        faces.append(face);
    }
    return faces;
}

void font_sizes_merge(QStringList& sizes, const FontFace& face) {
    QList<int> points = face.sizes;
    // The raster bit decides here: any type without it, even 0, gets the standard sizes, and the
    // face's own list is not used.
    if (!(face.type & FONT_TYPE_RASTER)) {
        points = QList<int>(std::begin(kFontStandardSizes), std::end(kFontStandardSizes));
    }
    for (int p : points) {
        const QString text = size_text(p);
        if (!sizes.contains(text)) {
            sizes.append(text);
        }
    }
    // Sorted as text, as the size list sorts: " 8" before "10".
    std::sort(sizes.begin(), sizes.end());
}

FontDialog::FontDialog(QWidget* owner, const QString& face, int points, int font_type,
                       const QList<FontFace>& faces)
    : QDialog(owner),
      faces_(faces),
      face_(face),
      size_text_(QString::number(points)),
      font_type_(font_type) {
    setWindowTitle(QStringLiteral("Schriftart"));
    setObjectName(QStringLiteral("FontDlg"));
    // Only OK ends the dialog: no close button in the title bar either.
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    auto* face_label = new QLabel(QStringLiteral("&Schriftname:"), this);
    face_list_ = new QListWidget(this);
    set_control_id(face_list_, 101);
    face_list_->setSortingEnabled(true);
    face_label->setBuddy(face_list_);
    auto* size_label = new QLabel(QStringLiteral("Schrift&größe:"), this);
    size_list_ = new QListWidget(this);
    set_control_id(size_list_, 103);
    size_list_->setSortingEnabled(true);
    size_label->setBuddy(size_list_);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, 1);
    ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(face_label, 0, 0);
    grid->addWidget(face_list_, 1, 0);
    grid->addWidget(size_label, 0, 1);
    grid->addWidget(size_list_, 1, 1);
    grid->addWidget(ok, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);

    for (const FontFace& f : faces_) {
        // Of several faces with one name only the first gets a row. on_face_changed also stops at
        // the first match, so the row's type and its sizes come from the same entry.
        if (face_list_->findItems(f.name, Qt::MatchExactly).isEmpty()) {
            auto* item = new QListWidgetItem(f.name);
            item->setData(Qt::UserRole, f.type);
            face_list_->addItem(item);
        }
    }

    // Start on the caller's face and size when they are listed, so that OK
    // at once keeps the font; else on the first rows.
    const QList<QListWidgetItem*> current = face_list_->findItems(face, Qt::MatchExactly);
    face_list_->setCurrentRow(current.isEmpty() ? 0 : face_list_->row(current.first()));
    // Called by hand because the signal is connected only further down. It must run before the
    // search for the starting size, which would otherwise look in an empty list.
    on_face_changed();
    const QList<QListWidgetItem*> size = size_list_->findItems(size_text(points), Qt::MatchExactly);
    size_list_->setCurrentRow(size.isEmpty() ? 0 : size_list_->row(size.first()));
    face_list_->setFocus();

    connect(face_list_, &QListWidget::currentRowChanged, this, &FontDialog::on_face_changed);
    connect(ok, &QPushButton::clicked, this, &FontDialog::on_ok);
    fit_dialog(this, kFontDialogUnits);
}

// The size list collects the sizes of every face shown so far; it is never
// emptied while the dialog runs.
void FontDialog::on_face_changed() {
    const QListWidgetItem* item = face_list_->currentItem();
    if (!item) {
        return;
    }
    face_ = item->text();
    for (const FontFace& f : faces_) {
        if (f.name == face_) {
            QStringList sizes = shown_sizes();
            // Only texts missing from this copy are added, and the sorted list puts each in its
            // place. Rows already there are not touched, so the selected size survives a change of
            // face.
            const QStringList before = sizes;
            font_sizes_merge(sizes, f);
            for (const QString& text : sizes) {
                if (!before.contains(text)) {
                    size_list_->addItem(text);
                }
            }
            break;
        }
    }
}

QStringList FontDialog::shown_sizes() const {
    QStringList sizes;
    for (int i = 0; i < size_list_->count(); ++i) {
        sizes << size_list_->item(i)->text();
    }
    return sizes;
}

int FontDialog::points() const {
    return size_text_.trimmed().toInt();
}

void FontDialog::on_ok() {
    // A current row need not be selected, so both are tested. Without a selected face font_type_
    // keeps the value given to the constructor, which font_dialog takes from the last run.
    if (const QListWidgetItem* item = face_list_->currentItem(); item && item->isSelected()) {
        face_ = item->text();
        font_type_ = item->data(Qt::UserRole).toInt();
    }
    if (const QListWidgetItem* item = size_list_->currentItem(); item && item->isSelected()) {
        size_text_ = item->text();
    }
    done(1);
}

// QDialog turns Escape into a call of reject, so the empty body is what keeps the dialog open.
void FontDialog::reject() {}

void FontDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void font_dialog(QWidget* owner, QString& face, int& points, int& font_type) {
    // The caller's font_type is not read, only written at the end: the remembered type goes in
    // instead.
    FontDialog dialog(owner, face, points, g_last_font_type);
    dialog.exec();
    face = dialog.face();
    points = dialog.points();
    font_type = g_last_font_type = dialog.font_type();
}
