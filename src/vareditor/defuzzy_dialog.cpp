#include "vareditor/defuzzy_dialog.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/project.h"
#include "model/variable.h"
#include "widgets/control_id.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_size.h"

DefuzzyDialog::DefuzzyDialog(QWidget* owner, Variable* variable)
    : QDialog(owner), variable_(variable) {
    setObjectName(QStringLiteral("DEFUZZY"));
    setWindowTitle(QStringLiteral("Defuzzifizierung"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Methode"), this);
    auto* radios = new QVBoxLayout(group);
    auto radio = [&](int id, const char* text) {
        auto* b = new QRadioButton(QString::fromUtf8(text), group);
        set_control_id(b, id);
        radios->addWidget(b);
        return b;
    };
    cog_ = radio(301, "&Schwerpunkt");
    left_ = radio(302, "Maximalhöhe (&linker Vorrang)");
    right_ = radio(303, "Maximalhöhe (&rechter Vorrang)");
    layout->addWidget(group);

    layout->addLayout(ok_cancel_row(this));

    switch (variable->defuzzify_method) {
        case DEFUZZ_COG:
            cog_->setChecked(true);
            break;
        case DEFUZZ_MAX_LEFT:
            left_->setChecked(true);
            break;
        case DEFUZZ_MAX_RIGHT:
            right_->setChecked(true);
            break;
        default:
            break;
    }
    fit_dialog(this, QSize(187, 64));
}

void DefuzzyDialog::accept() {
    // left_ is not asked: whenever neither of the other two buttons is checked, the result is
    // DEFUZZ_MAX_LEFT. So OK on a stored method that checked no button replaces it with the left
    // priority and counts as a change.
    const std::int16_t method = cog_->isChecked()     ? DEFUZZ_COG
                                : right_->isChecked() ? DEFUZZ_MAX_RIGHT
                                                      : DEFUZZ_MAX_LEFT;
    // The method is saved with the project: a change is one to save.
    if (method != variable_->defuzzify_method) {
        variable_->defuzzify_method = method;
        set_modified();
    }
    QDialog::accept();
}

int defuzzify_dialog(QWidget* owner, Variable* variable) {
    // The constructor reads the variable at once, so null has to end here, with the same 0 as a
    // cancelled dialog.
    if (!variable) {
        return 0;
    }
    DefuzzyDialog dialog(owner, variable);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
