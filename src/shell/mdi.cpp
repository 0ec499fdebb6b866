/*
 * Puts child windows into the MDI area and passes messages on to the windows of a project's
 * variables and rule sets. Creation hands back the child's handle, which is what destruction and
 * the broadcasts work with. A variable or rule set without a window is skipped.
 */
#include "shell/mdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/window.h"
#include "shell/orb_window.h"

Window mdi_create(QMdiArea* client, OrbWindow* child, const QString& title, QSize size) {
    child->setWindowTitle(title);
    QMdiSubWindow* sub = client->addSubWindow(child);
    // Closing the sub-window deletes it together with the child inside it, so handles kept
    // elsewhere go stale.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (size.isValid()) {
        sub->resize(size);
    }
    sub->show();
    return child->handle();
}

void mdi_destroy(Window window) {
    OrbWindow::destroy(OrbWindow::from_handle(window));
}

MsgResult send_to_variable_windows(const Project* project, std::uint32_t msg, WParam wparam,
                                   LParam lparam) {
    if (!project) {
        return 0;
    }
    for (Variable* v : objlist_items<Variable>(project->variables)) {
        if (v->window) {
            if (MsgResult r = send_message(v->window, msg, wparam, lparam)) {
                return r;
            }
        }
    }
    return 0;
}

void send_to_rule_set_windows(const ObjList* rule_sets, std::uint32_t msg, WParam wparam,
                              LParam lparam) {
    for (RuleSet* rs : objlist_items<RuleSet>(rule_sets)) {
        if (rs->window) {
            send_message(rs->window, msg, wparam, lparam);
        }
    }
}
