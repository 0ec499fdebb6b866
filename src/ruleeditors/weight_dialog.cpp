#include "ruleeditors/weight_dialog.h"

#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "shell/orb_window.h"
#include "widgets/control_id.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_size.h"

namespace {

constexpr int kValueEdit = 101;
constexpr int kValueChars = 20;

// What sets the two dialogs apart: object name, title, field label and the error shown for a value
// out of range.
struct ParamKind {
    const char* resource;
    const char* caption;
    const char* label;
    int range_error;
};

constexpr ParamKind kWeight{"WEIGHTDLG", "Gewichtungsfaktor", "&Faktor:", kErrWeight};
constexpr ParamKind kGamma{"GAMMADLG", "Gamma Operator", "&Gamma:", kErrGamma};

// Edits a copy of the value; the caller writes it into the node on OK.
class ParamDialog : public QDialog {
  public:
    ParamDialog(QWidget* owner, const ParamKind& kind, double value)
        : QDialog(owner), kind_(kind), value_(value) {
        setObjectName(QString::fromLatin1(kind.resource));
        setWindowTitle(QString::fromUtf8(kind.caption));
        edit_ = new QLineEdit(this);
        set_control_id(edit_, kValueEdit);
        edit_->setMaxLength(kValueChars);
        auto* form = new QFormLayout;
        form->addRow(QString::fromUtf8(kind.label), edit_);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(ok_cancel_row(this, &ok_));
        connect(edit_, &QLineEdit::textChanged, this,
                [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
        // Shows three decimals, 0.5 as "0.500". The signal is already connected, so filling the
        // empty field also enables OK.
        edit_->setText(QString::asprintf("%1.3lf", value));
        edit_->selectAll();
        edit_->setFocus();
        fit_dialog(this, QSize(105, 44));
    }

    double value() const { return value_; }

    void accept() override {
        // What is no number gets the range's message, not a value of 0.
        double typed = -1.0;
        text_read_real(edit_->text().toStdString(), &typed);
        if (typed >= 0.0 && typed <= 1.0) {
            value_ = typed;
            QDialog::accept();
            return;
        }
        const OrbWindow* owner = OrbWindow::enclosing(this);
        error_box(owner ? owner->handle() : nullptr, kind_.range_error);
    }

  private:
    // A reference, not a copy: the kind must outlive the dialog, as the constants kWeight and
    // kGamma do.
    const ParamKind& kind_;
    double value_;
    QLineEdit* edit_;
    QPushButton* ok_ = nullptr;
};

bool run(QWidget* owner, FuzzyOp* op, const ParamKind& kind) {
    if (!op) {
        return false;
    }
    ParamDialog dialog(owner, kind, op->param);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // An equal value is not written, so OK without a change leaves the project's modified mark
    // alone. The result is true either way, since it reports OK and not a change.
    if (dialog.value() != op->param) {
        op->param = dialog.value();
        set_modified();
    }
    return true;
}

}  // namespace

bool weight_dialog(QWidget* owner, FuzzyOp* op) {
    return run(owner, op, kWeight);
}

bool gamma_dialog(QWidget* owner, FuzzyOp* op) {
    return run(owner, op, kGamma);
}
