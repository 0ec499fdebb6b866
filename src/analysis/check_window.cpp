#include "analysis/check_window.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "analysis/single_window.h"
#include "checks/checks.h"
#include "engine/operators.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "shell/frame.h"
#include "shell/mdi.h"
#include "shell/window_kinds.h"

namespace {

// The one open window ("Prüfen" exists once).
Window open_window = nullptr;

Project* frame_project() {
    Frame* frame = main_frame();
    return frame ? frame->project() : nullptr;
}

// Opens what a finding is about: a rule's rule set, else its variable.
void open_subject(const Finding& f) {
    const RuleSet* rule_set = f.rule.rule_set;
    if (rule_set) {
        open_ruleset_window(const_cast<RuleSet*>(rule_set));
        return;
    }
    const Variable* v = f.variable;
    if (!v && f.member) {
        v = f.member->variable;
    }
    if (v) {
        open_variable_window(const_cast<Variable*>(v));
    }
}

}  // namespace

CheckWindow::CheckWindow() {
    summary_ = new QLabel(this);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(list_->row(item)); });
    refresh();
}

void CheckWindow::refresh() {
    const int row = list_->currentRow();
    list_->clear();
    const Project* p = frame_project();
    const CheckReport report = check_project(p, engine_full_scale());
    for (const Finding& f : report.findings) {
        list_->addItem(QString::fromStdString(finding_text(f)));
    }
    summary_->setText(report.findings.empty()
                          ? QStringLiteral("Keine Befunde.")
                          : QStringLiteral("%1 Befunde:").arg(report.findings.size()));
    if (row >= 0 && row < list_->count()) {
        list_->setCurrentRow(row);
    }
}

QStringList CheckWindow::lines() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) {
        out << list_->item(i)->text();
    }
    return out;
}

void CheckWindow::choose(int row) {
    if (row < 0 || row >= list_->count()) {
        return;
    }
    // The finding as the project stands now; a line that no longer says
    // the same only brings the list up to date.
    const CheckReport report = check_project(frame_project(), engine_full_scale());
    const QString shown = list_->item(row)->text();
    if (row < static_cast<int>(report.findings.size()) &&
        QString::fromStdString(finding_text(report.findings[static_cast<std::size_t>(row)])) ==
            shown) {
        open_subject(report.findings[static_cast<std::size_t>(row)]);
        return;
    }
    refresh();
}

void CheckWindow::on_mdi_activate(bool active) {
    if (active) {
        refresh();
    }
}

CheckWindow* open_check_window() {
    return open_single_window<CheckWindow>(open_window, QStringLiteral("Prüfen"), QSize(640, 280),
                                           [](CheckWindow& w) { w.refresh(); });
}
