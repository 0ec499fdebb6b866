#include "ruleeditors/ruleset_dialog.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <string>

#include "model/change_hub.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "shell/cp1252_validator.h"
#include "widgets/control_id.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_size.h"

namespace {

constexpr int kNameEdit = 100;
constexpr int kFirstModeButton = 101;
// The dialog takes 14 characters of a name; a longer one read from a file
// is shown and kept whole.
constexpr int kTypedNameChars = 14;

// Indexed by edit_mode minus 1; the order must match the modes, since the constructor derives both
// button id and mode from the index.
const char* const kModeTexts[] = {"Netz&plan", "&Matrix", "&Text", "Ta&belle"};

// Runs the dialog; on OK writes name and mode and tells whether either
// changed.
bool run(RuleSetDialog& dialog, RuleSet* rule_set, bool* changed) {
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    char name[sizeof rule_set->name];
    // The name is first brought into its stored form, so the comparison below sees what would
    // really be written, not the raw input.
    text_set(name, dialog.name().toUtf8().constData(), kNameChars);
    const std::int16_t mode = dialog.mode();
    *changed = std::strcmp(name, rule_set->name) != 0 || mode != rule_set->edit_mode;
    // Name and mode are overwritten only after the comparison, which needs the old values.
    std::memcpy(rule_set->name, name, sizeof name);
    rule_set->edit_mode = mode;
    return true;
}

}  // namespace

RuleSetDialog::RuleSetDialog(QWidget* owner, RuleSet* rule_set, const QString& caption)
    : QDialog(owner) {
    setObjectName(QStringLiteral("RULESET"));
    setWindowTitle(caption);
    name_ = new QLineEdit(this);
    set_control_id(name_, kNameEdit);
    name_->setValidator(new Cp1252Validator(name_));
    const int shown = static_cast<int>(text_chars(rule_set->name));
    name_->setMaxLength(std::max(kTypedNameChars, shown));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), name_);

    auto* group = new QGroupBox(QStringLiteral("Eingabeart"), this);
    auto* buttons = new QVBoxLayout(group);
    modes_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kModeTexts[i]), group);
        set_control_id(b, kFirstModeButton + i);
        modes_->addButton(b, i + 1);
        buttons->addWidget(b);
    }
    // A view the rules do not fit is greyed and says why.
    for (std::int16_t mode : {EDIT_MATRIX, EDIT_TABLE}) {
        const char* refusal = ruleset_show_refusal(rule_set, mode);
        QAbstractButton* b = modes_->button(mode);
        b->setEnabled(!refusal);
        b->setToolTip(refusal ? QString::fromUtf8(refusal) : QString());
    }
    if (QAbstractButton* current = modes_->button(rule_set->edit_mode)) {
        current->setChecked(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(ok_cancel_row(this, &ok_));
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
    name_->setText(QString::fromUtf8(rule_set->name));
    ok_->setEnabled(!name_->text().isEmpty());
    fit_dialog(this);
}

QString RuleSetDialog::name() const {
    return name_->text();
}

std::int16_t RuleSetDialog::mode() const {
    const int checked = modes_->checkedId();
    // checkedId() is -1 when no button is checked, which falls to the table like mode 4 itself.
    return static_cast<std::int16_t>(checked >= 1 && checked <= 3 ? checked : EDIT_TABLE);
}

RuleSet* new_ruleset_dialog(QWidget* owner, Project* project) {
    if (!project) {
        return nullptr;
    }
    RuleSet* rule_set = ruleset_create();
    if (!rule_set) {
        return nullptr;
    }
    rule_set->edit_mode = EDIT_MATRIX;
    RuleSetDialog dialog(owner, rule_set, QStringLiteral("Neue Regelmenge"));
    bool changed = false;
    if (!run(dialog, rule_set, &changed)) {
        ruleset_free(rule_set);
        return nullptr;
    }
    if (!project->rule_sets) {
        project->rule_sets = objlist_create();
    }
    if (!project->rule_sets || !objlist_append(project->rule_sets, rule_set)) {
        ruleset_free(rule_set);
        return nullptr;
    }
    announce(project, change::RuleSetCreated{rule_set});
    set_modified();
    return rule_set;
}

bool edit_ruleset_dialog(QWidget* owner, Project* project, RuleSet* rule_set) {
    if (!rule_set) {
        return false;
    }
    if (!ruleset_can_show(rule_set, rule_set->edit_mode)) {
        rule_set->edit_mode = EDIT_NETWORK;
    }
    const std::string old_name = rule_set->name;
    RuleSetDialog dialog(owner, rule_set, QStringLiteral("Regelmenge bearbeiten"));
    bool changed = false;
    if (!run(dialog, rule_set, &changed)) {
        return false;
    }
    if (changed) {
        if (old_name != rule_set->name) {
            announce(project, change::RuleSetRenamed{rule_set});
        } else {
            announce(project, change::RuleSetChanged{rule_set});
        }
        set_modified();
    }
    return true;
}
