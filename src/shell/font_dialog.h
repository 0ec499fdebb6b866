#pragma once
// The font dialog "Schriftart": the screen's faces and their sizes in points.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;

// Runs the dialog modally. On entry face and points are the current choice;
// on return they hold the chosen face and size and font_type the chosen
// face's type flags (FONT_TYPE_*). A list without a selection at OK leaves
// its value as it was.
void font_dialog(QWidget* owner, QString& face, int& points, int& font_type);

// One face as the dialog lists it.
struct FontFace {
    QString name;
    int type;          // FONT_TYPE_TRUETYPE for scalable faces, else FONT_TYPE_RASTER
    QList<int> sizes;  // the real sizes of a bitmap face; empty for scalable ones
};

// The faces of the screen, as the font database reports them.
QList<FontFace> font_faces();

// Adds the sizes a face offers to a size list: for a scalable face the 16
// standard sizes, else its own sizes; each as "%2d" text, only when the list
// does not hold that text yet; the list stays sorted as text.
void font_sizes_merge(QStringList& sizes, const FontFace& face);

class FontDialog : public QDialog {
    Q_OBJECT
  public:
    // List 101 holds the faces sorted, each row's Qt::UserRole data its type
    // flags; list 103 the sizes as "%2d" texts. `faces` defaults to
    // font_faces(); tests pass their own.
    FontDialog(QWidget* owner, const QString& face, int points, int font_type,
               const QList<FontFace>& faces = font_faces());

    QString face() const { return face_; }
    int points() const;
    int font_type() const { return font_type_; }

    void reject() override;  // Escape and the close button do not end it

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void on_face_changed();
    QStringList shown_sizes() const;
    void on_ok();

    QList<FontFace> faces_;
    QString face_;
    QString size_text_;
    int font_type_;
    QListWidget* face_list_;
    QListWidget* size_list_;
};
