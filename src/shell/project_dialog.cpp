#include "shell/project_dialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "model/project.h"
#include "shell/cp1252_validator.h"
#include "widgets/control_id.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_size.h"

namespace {

// The description is stored with the line breaks of the file, CR LF; the
// edit shows them as one character but they count as two.
int stored_length(const QString& text) {
    // "ab", a line break and "cd" are 5 characters in the edit and count as 6.
    return text.size() + text.count(QLatin1Char('\n'));
}

// Turns CR LF pairs into the single line break the edit works with; to_stored() is the way back.
QString from_stored(const char* text) {
    QString s = QString::fromUtf8(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QByteArray to_stored(QString text) {
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// The label gets the field's parent, so the field must have one already. As its buddy, the field
// takes the focus when the label's & shortcut is pressed.
QLabel* add_row(QGridLayout* grid, int row, const QString& label, QWidget* field) {
    auto* l = new QLabel(label, field->parentWidget());
    l->setBuddy(field);
    grid->addWidget(l, row, 0, Qt::AlignTop);
    grid->addWidget(field, row, 1);
    return l;
}

}  // namespace

ProjectDialog::ProjectDialog(QWidget* owner, Project* project, bool new_project)
    : QDialog(owner), project_(project), new_project_(new_project) {
    setObjectName(QStringLiteral("PROJECT"));
    auto* grid = new QGridLayout(this);
    name_ = new QLabel(this);
    set_control_id(name_, 10);
    description_ = new QPlainTextEdit(this);
    set_control_id(description_, 11);
    description_->setTabChangesFocus(true);
    // The filter sees a key before the edit does, which lets eventFilter() take Enter away from
    // it.
    description_->installEventFilter(this);
    author_ = new QLineEdit(this);
    set_control_id(author_, 12);
    author_->setMaxLength(static_cast<int>(kAuthorChars));
    author_->setValidator(new Cp1252Validator(author_));
    department_ = new QLineEdit(this);
    set_control_id(department_, 13);
    department_->setMaxLength(static_cast<int>(kDepartmentChars));
    department_->setValidator(new Cp1252Validator(department_));
    start_date_ = new QLabel(this);
    set_control_id(start_date_, 14);
    last_edit_date_ = new QLabel(this);
    set_control_id(last_edit_date_, 15);

    add_row(grid, 0, QStringLiteral("Projektname:"), name_);
    add_row(grid, 1, QStringLiteral("&Projektbeschreibung:"), description_);
    add_row(grid, 2, QStringLiteral("&Bearbeiter:"), author_);
    add_row(grid, 3, QStringLiteral("&Abteilung:"), department_);
    add_row(grid, 4, QStringLiteral("Bearbeitungsanfang:"), start_date_);
    add_row(grid, 5, QStringLiteral("Letzte Bearbeitung:"), last_edit_date_);

    // Sets ok_, which eventFilter() clicks when Enter is pressed in the description.
    grid->addLayout(ok_cancel_row(this, &ok_), 6, 0, 1, 2);

    // Connected before fill() runs, so the signals raised by filling do arrive here; filling_ is
    // what makes the slots ignore them.
    connect(description_, &QPlainTextEdit::textChanged, this,
            &ProjectDialog::on_description_changed);
    connect(author_, &QLineEdit::textChanged, this, &ProjectDialog::on_edited);
    connect(department_, &QLineEdit::textChanged, this, &ProjectDialog::on_edited);

    fill();
    setWindowTitle(new_project ? QStringLiteral("Neues Projekt") : QStringLiteral("Projekt"));
    fit_dialog(this);
}

// Filling is no edit: the guard keeps it from marking the project modified.
void ProjectDialog::fill() {
    filling_ = true;
    // Null for a new project whose info does not exist yet. Then just the two dates are set and
    // the other fields stay empty.
    const ProjectInfo* info = project_ ? project_->info : nullptr;
    if (!info) {
        const QString today = QString::fromUtf8(today_string());
        start_date_->setText(today);
        last_edit_date_->setText(today);
    } else {
        name_->setText(QString::fromUtf8(info->name));
        description_->setPlainText(from_stored(info->description));
        author_->setText(QString::fromUtf8(info->author));
        department_->setText(QString::fromUtf8(info->department));
        start_date_->setText(QString::fromUtf8(info->start_date));
        last_edit_date_->setText(QString::fromUtf8(info->last_edit_date));
    }
    // Read back from the edit, not from info, so that later comparisons see the same form of line
    // breaks.
    last_description_ = description_->toPlainText();
    filling_ = false;
}

// The description is a multi-line edit that does not want Enter: Enter
// presses the default button as in the other fields, Ctrl+Enter starts a
// new line.
bool ProjectDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == description_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key, Key_Enter the one on the keypad. Returning true for both
        // keeps the edit from adding a line break of its own.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier) {
                // Inserting raises textChanged, so this line break passes the length check like
                // typed text.
                description_->insertPlainText(QStringLiteral("\n"));
            } else {
                ok_->click();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProjectDialog::on_edited() {
    if (!filling_) {
        set_modified();
    }
}

// Refuses what the description cannot hold where the user typed it: the
// characters Windows-1252 lacks, and whatever goes beyond the limit, taken
// from just before the cursor (the text that came last).
void ProjectDialog::on_description_changed() {
    // The repairs below change the document and raise textChanged again; without fixing_ the slot
    // would call itself in the middle of its work.
    if (filling_ || fixing_) {
        return;
    }
    fixing_ = true;
    QTextCursor cursor = description_->textCursor();
    QTextCursor edit(description_->document());
    // One undo step for both repairs: edit blocks nest.
    edit.beginEditBlock();
    int pos = cp1252_filter(description_, cursor.position());
    QString text = description_->toPlainText();
    // Measured with line breaks as two, the way the text will be stored, so it can exceed what the
    // edit's own character count suggests.
    int excess = stored_length(text) - static_cast<int>(kDescriptionChars);
    // With "abcd", the cursor after "c" and an excess of 2, "c" and then "b" go, which leaves "ad"
    // with the cursor after "a". Once the cursor is at the start, characters are taken from the
    // end of the text. Removing a line break frees 2, so the excess may end at -1.
    while (excess > 0 && !text.isEmpty()) {
        const int at = pos > 0 ? pos - 1 : text.size() - 1;
        excess -= text[at] == QLatin1Char('\n') ? 2 : 1;
        edit.setPosition(at);
        edit.deleteChar();
        text.remove(at, 1);
        // False when the cursor is at 0 and the end is being cut, so pos does not become negative.
        if (at < pos) {
            --pos;
        }
    }
    edit.endEditBlock();
    cursor.setPosition(pos);
    description_->setTextCursor(cursor);
    fixing_ = false;
    // If the typed character was refused, the text is what it was before and the project is not
    // marked modified.
    if (text != last_description_) {
        last_description_ = text;
        set_modified();
    }
}

void ProjectDialog::done(int r) {
    // The three byte arrays own the bytes that constData() points to, so they have to outlive the
    // calls below.
    const QByteArray description = to_stored(description_->toPlainText());
    const QByteArray author = author_->text().toUtf8();
    const QByteArray department = department_->text().toUtf8();
    // The project still has no info: project_new() has to run on Cancel too, or the project would
    // be left without one.
    if (new_project_ && project_ && !project_->info) {
        if (r) {
            project_new(project_, description.constData(), author.constData(),
                        department.constData());
        } else {
            project_new(project_, nullptr, nullptr, nullptr);
        }
    } else if (r && project_ && project_->info) {
        ProjectInfo* info = project_->info;
        text_set(info->description, description.constData(), kDescriptionChars);
        text_set(info->author, author.constData(), kAuthorChars);
        text_set(info->department, department.constData(), kDepartmentChars);
    }
    QDialog::done(r);
}

int project_dialog(QWidget* owner, Project* project, bool new_project) {
    if (!project || (!new_project && !project->info)) {
        return 0;
    }
    ProjectDialog dialog(owner, project, new_project);
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 0;
    // Accepting is not enough for a 1: done() may have tried to create the info and failed, which
    // shows as a null info here.
    return result && project->info ? 1 : 0;
}
