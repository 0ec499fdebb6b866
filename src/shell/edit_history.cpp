#include "shell/edit_history.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "shell/frame.h"
#include "shell/orb_window.h"
#include "shell/record_rebind.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"

namespace {

// How often a commit that waits for a dialog or a drag looks again.
constexpr int kWaitMs = 50;

QRect frame_geometry(Window window) {
    OrbWindow* w = OrbWindow::from_handle(window);
    QMdiSubWindow* sub = w ? w->mdi_frame() : nullptr;
    return sub ? sub->geometry() : QRect();
}

void set_frame_geometry(Window window, const QRect& geometry) {
    OrbWindow* w = OrbWindow::from_handle(window);
    QMdiSubWindow* sub = w ? w->mdi_frame() : nullptr;
    if (sub && geometry.isValid()) {
        sub->setGeometry(geometry);
    }
}

}  // namespace

EditHistory::EditHistory(Frame* frame, Project* project, std::size_t limit)
    : QObject(frame), frame_(frame), project_(project), core_(project, limit) {
    if (project_ && project_->hub) {
        subscription_ =
            project_->hub->subscribe(Audience::Listener, [this](const Change& c) { hear(c); });
    }
}

void EditHistory::hear(const Change& change) {
    const auto* mark = std::get_if<change::Modified>(&change);
    if (!mark || !mark->modified || restoring_ || core_.restoring() || scheduled_) {
        return;
    }
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { commit_when_idle(); });
}

void EditHistory::commit_when_idle() {
    if (QApplication::activeModalWidget() || QApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(kWaitMs, this, [this] { commit_when_idle(); });
        return;
    }
    commit_now();
}

void EditHistory::commit_now() {
    scheduled_ = false;
    core_.commit();
}

void EditHistory::restart() {
    core_.restart();
}

void EditHistory::saved() {
    core_.saved();
}

bool EditHistory::can_undo() const {
    if (!project_ || !project_->info || !core_.can_undo()) {
        return false;
    }
    return !project_->sim_running || core_.can_undo_in_place();
}

bool EditHistory::can_redo() const {
    if (!project_ || !project_->info || !core_.can_redo()) {
        return false;
    }
    return !project_->sim_running || core_.can_redo_in_place();
}

// A step the run holds back is greyed, but still named.
QString EditHistory::undo_text() const {
    const bool there = project_ && project_->info && core_.can_undo();
    const std::string label = there ? core_.undo_label() : std::string();
    return label.empty() ? QStringLiteral("&Rückgängig")
                         : QStringLiteral("&Rückgängig: %1").arg(QString::fromStdString(label));
}

QString EditHistory::redo_text() const {
    const bool there = project_ && project_->info && core_.can_redo();
    const std::string label = there ? core_.redo_label() : std::string();
    return label.empty()
               ? QStringLiteral("&Wiederherstellen")
               : QStringLiteral("&Wiederherstellen: %1").arg(QString::fromStdString(label));
}

bool EditHistory::undo() {
    return step(true);
}

bool EditHistory::redo() {
    return step(false);
}

std::vector<EditHistory::OpenWindow> EditHistory::open_record_windows() const {
    std::vector<OpenWindow> open;
    QMdiSubWindow* active = frame_->mdi_client()->activeSubWindow();
    auto is_active = [active](Window window) {
        OrbWindow* w = OrbWindow::from_handle(window);
        return w && active && w->mdi_frame() == active;
    };
    for (Variable* v : objlist_items<Variable>(project_->variables)) {
        if (v->window) {
            open.push_back({false, v->name, frame_geometry(v->window), is_active(v->window)});
        }
    }
    for (RuleSet* r : objlist_items<RuleSet>(project_->rule_sets)) {
        if (r->window) {
            open.push_back({true, r->name, frame_geometry(r->window), is_active(r->window)});
        }
    }
    return open;
}

bool EditHistory::step(bool back) {
    commit_now();
    if (back ? !can_undo() : !can_redo()) {
        return false;
    }
    if (project_->sim_running) {
        return step_in_place(back);
    }
    // The windows hold pointers to the records the restore replaces: those
    // of the records close and open again, the tools look their variables
    // up by name (and close when they cannot).
    const std::vector<OpenWindow> open = open_record_windows();
    const QRect net = frame_geometry(project_->rule_net_window);
    std::vector<std::pair<const Variable*, std::string>> names;
    for (const Variable* v : objlist_items<Variable>(project_->variables)) {
        names.emplace_back(v, v->name);
    }
    restoring_ = true;
    frame_->close_project_windows(false);
    const bool ok = back ? core_.undo() : core_.redo();
    RecordRebind rebind;
    for (const auto& [old, name] : names) {
        rebind.variables.emplace_back(old, variable_find(project_->variables, name.c_str()));
    }
    tools_rebind(rebind);
    frame_->open_project_windows();
    reopen(open, net);
    restoring_ = false;
    frame_->update_title();
    frame_->update_command_states();
    return ok;
}

// The run keeps its records: the step copies points and names into them,
// the hub tells the views, and the windows of the variables redraw their curves
// and the values shown.
bool EditHistory::step_in_place(bool back) {
    restoring_ = true;
    const bool ok = back ? core_.undo_in_place() : core_.redo_in_place();
    restoring_ = false;
    if (ok) {
        for (const Variable* v : objlist_items<Variable>(project_->variables)) {
            if (v->window) {
                send_message(v->window, UM_VARIABLE_REDRAW, 0, 0);
            }
        }
    }
    frame_->update_title();
    frame_->update_command_states();
    return ok;
}

void EditHistory::reopen(const std::vector<OpenWindow>& windows, const QRect& net) {
    set_frame_geometry(project_->rule_net_window, net);
    Window active = nullptr;
    for (const OpenWindow& w : windows) {
        Window opened = nullptr;
        if (w.rule_set) {
            for (RuleSet* r : objlist_items<RuleSet>(project_->rule_sets)) {
                if (w.name == r->name && open_ruleset_window(r)) {
                    opened = r->window;
                    break;
                }
            }
        } else if (Variable* v = variable_find(project_->variables, w.name.c_str())) {
            if (open_variable_window(v)) {
                opened = v->window;
            }
        }
        set_frame_geometry(opened, w.geometry);
        if (w.active) {
            active = opened;
        }
    }
    if (OrbWindow* w = OrbWindow::from_handle(active); w && w->mdi_frame()) {
        frame_->mdi_client()->setActiveSubWindow(w->mdi_frame());
    }
}
