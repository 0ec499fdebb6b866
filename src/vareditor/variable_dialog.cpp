#include "vareditor/variable_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "foundation/errors.h"
#include "model/change_hub.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "shell/window_kinds.h"
#include "vareditor/defuzzy_dialog.h"
#include "vareditor/text_fields.h"
#include "widgets/control_id.h"
#include "widgets/dialog_size.h"

namespace {

// Indexed by the numeric value of VariableDialogMode, so the order must match the enumerators.
const char* const kCaptions[] = {"Neue Variable", "Variable bearbeiten", "Variable kopieren"};

QPushButton* make_button(QWidget* parent, int id, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    set_control_id(b, id);
    // A button in a QDialog is auto-default unless told otherwise and would take the Enter key
    // while it has the focus. With this off, Enter goes to OK, the default button.
    b->setAutoDefault(false);
    return b;
}

// Runs the dialog on an existing variable; on OK tells its window when
// something it shows changed.
bool run_on_existing(QWidget* owner, Project* project, Variable* variable,
                     VariableDialogMode mode) {
    if (!variable) {
        return false;
    }
    VariableDialog dialog(owner, project, variable, mode);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    if (dialog.bounds_changed() || dialog.resolution_changed() || dialog.texts_changed()) {
        if (variable->window) {
            send_message(variable->window, UM_VARIABLE_REDRAW, 0, 0);
        }
        announce(project, change::VariableRenamed{variable});
    }
    return true;
}

}  // namespace

// Formats with two decimals and then cuts zeros back to the point at most, so the zeros of 100 are
// kept. A small negative value such as -0.004 prints as -0.00, is cut to -0 and is returned as 0.
// Text without a point, such as inf, is left as it is.
std::string bound_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%2.2f", value);
    if (char* point = std::strchr(text, '.')) {
        char* end = point + std::strlen(point);
        while (end > point + 1 && end[-1] == '0') {
            --end;
        }
        if (end == point + 1) {
            end = point;
        }
        *end = '\0';
    }
    return std::strcmp(text, "-0") == 0 ? "0" : text;
}

VariableDialog::VariableDialog(QWidget* owner, Project* project, Variable* variable,
                               VariableDialogMode mode)
    : QDialog(owner), project_(project), variable_(variable) {
    setObjectName(QStringLiteral("VARIABLE"));
    auto* grid = new QGridLayout(this);

    auto* description = new QGroupBox(QStringLiteral("&Beschreibung"), this);
    auto* description_form = new QFormLayout(description);
    name_ = make_text_field(description, 101);
    unit_ = make_text_field(description, 102);
    description_form->addRow(QStringLiteral("&Name:"), name_);
    description_form->addRow(QStringLiteral("&Einheit:"), unit_);

    auto* bounds = new QGroupBox(QStringLiteral("&Intervallgrenzen"), this);
    auto* bounds_form = new QFormLayout(bounds);
    lower_ = make_text_field(bounds, 103);
    upper_ = make_text_field(bounds, 104);
    bounds_form->addRow(QStringLiteral("&Unten:"), lower_);
    bounds_form->addRow(QStringLiteral("&Oben:"), upper_);

    auto* resolution_form = new QFormLayout;
    resolution_ = make_text_field(this, 105);
    resolution_form->addRow(QStringLiteral("&Auflösung:"), resolution_);

    ok_ = make_button(this, 1, "OK");
    ok_->setDefault(true);
    auto* cancel = make_button(this, 2, "Abbrechen");
    auto* source = make_button(this, 106, "Datenquelle...");
    auto* defuzzy = make_button(this, 107, "Defuzzifizierung...");

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(source);
    buttons->addWidget(defuzzy);
    grid->addWidget(description, 0, 0);
    grid->addWidget(bounds, 1, 0);
    grid->addLayout(resolution_form, 2, 0);
    grid->addLayout(buttons, 0, 1, 3, 1);

    connect(ok_, &QPushButton::clicked, this, &VariableDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &VariableDialog::reject);
    connect(source, &QPushButton::clicked, this, [this] {
        if (const auto& dialog = window_kinds().data_source_dialog) {
            dialog(this, variable_);
        }
    });
    connect(defuzzy, &QPushButton::clicked, this, [this] { defuzzify_dialog(this, variable_); });
    for (QLineEdit* e : {name_, lower_, upper_, resolution_}) {
        connect(e, &QLineEdit::textChanged, this, &VariableDialog::update_ok);
    }

    name_->setText(QString::fromUtf8(variable->name));
    unit_->setText(QString::fromUtf8(variable->unit));
    lower_->setText(QString::fromStdString(bound_text(variable->lower_bound)));
    upper_->setText(QString::fromStdString(bound_text(variable->upper_bound)));
    resolution_->setText(QString::number(variable->resolution));

    const std::uint8_t locks = effective_locks(variable);
    name_->setEnabled(!(locks & VAR_LOCK_NAME));
    unit_->setEnabled(!(locks & VAR_LOCK_UNIT));
    resolution_->setEnabled(!(locks & VAR_LOCK_RESOLUTION));
    lower_->setEnabled(!(locks & VAR_LOCK_BOUNDS));
    upper_->setEnabled(!(locks & VAR_LOCK_BOUNDS));
    defuzzy->setEnabled(!(locks & VAR_LOCK_DEFUZZ));
    source->setEnabled(window_kinds().data_source_dialog && !(project_ && project_->sim_running));

    const int m = static_cast<int>(mode);
    setWindowTitle(QString::fromUtf8(kCaptions[m]));
    if (mode == VariableDialogMode::Copy) {
        variable->name[0] = '\0';
    }
    update_ok();
    fit_dialog(this, QSize(201, 132));
}

// The unit may stay empty; the other four fields may not.
void VariableDialog::update_ok() {
    ok_->setEnabled(!name_->text().isEmpty() && !lower_->text().isEmpty() &&
                    !upper_->text().isEmpty() && !resolution_->text().isEmpty());
}

void VariableDialog::accept() {
    const std::string name = field_text(name_);
    const std::string unit = field_text(unit_);
    const std::string lower = field_text(lower_);
    const std::string upper = field_text(upper_);
    const std::string resolution = field_text(resolution_);
    // A bound the user did not touch stays as stored: its shortened two
    // decimals read back could be another value.
    const VariableEdit edit{name.c_str(), unit.c_str(),
                            lower_->isModified() ? lower.c_str() : nullptr,
                            upper_->isModified() ? upper.c_str() : nullptr, resolution.c_str()};
    const ObjList* others = project_ ? project_->variables : nullptr;
    const Member* failing = nullptr;
    const Window owner = owner_handle(parentWidget());
    switch (const std::int16_t code = variable_edit_check(others, variable_, edit, &failing)) {
        case 0:
            break;
        case kErrResolution:
            error_box(owner, code, static_cast<int>(kResolutionMin),
                      static_cast<int>(kResolutionMax));
            return;
        case kErrRescale:
            error_box(owner, code, failing ? failing->name : "");
            return;
        default:
            error_box(owner, code);
            return;
    }
    const double old_lower = variable_->lower_bound;
    const double old_upper = variable_->upper_bound;
    const std::uint16_t old_resolution = variable_->resolution;
    const std::string old_name = variable_->name;
    const std::string old_unit = variable_->unit;
    if (variable_edit_apply(others, variable_, edit, &failing) != 0) {
        return;
    }
    bounds_changed_ = variable_->lower_bound != old_lower || variable_->upper_bound != old_upper;
    resolution_changed_ = variable_->resolution != old_resolution;
    texts_changed_ = old_name != variable_->name || old_unit != variable_->unit;
    QDialog::accept();
}

Variable* new_variable(QWidget* owner, Project* project) {
    if (!project) {
        return nullptr;
    }
    Variable* variable = variable_create();
    if (!variable) {
        return nullptr;
    }
    variable->lower_bound = 0.0;
    variable->upper_bound = 100.0;
    variable->resolution = 256;
    VariableDialog dialog(owner, project, variable, VariableDialogMode::New);
    if (dialog.exec() != QDialog::Accepted) {
        variable_free(variable);
        return nullptr;
    }
    if (!project->variables) {
        project->variables = objlist_create();
    }
    if (!project->variables || !objlist_append(project->variables, variable)) {
        variable_free(variable);
        return nullptr;
    }
    announce(project, change::VariableCreated{variable});
    return variable;
}

bool edit_variable(QWidget* owner, Project* project, Variable* variable) {
    return run_on_existing(owner, project, variable, VariableDialogMode::Edit);
}

bool copy_variable(QWidget* owner, Project* project, Variable* variable) {
    return run_on_existing(owner, project, variable, VariableDialogMode::Copy);
}
