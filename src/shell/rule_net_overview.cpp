/*
 * Draws a project's variables and rule sets as labelled boxes joined by lines, and opens a
 * variable on a double click. box() turns a name and a net position into a rectangle, and size
 * hint, painting and hit test all use it, so they agree on where a symbol is. The window reads the
 * model afresh on each call and keeps no copy. on_destroy() drops the project pointer, after which
 * those methods touch no model records.
 */
#include "shell/rule_net_overview.h"

#include <QMouseEvent>
#include <QPainter>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "shell/mdi.h"
#include "shell/menus.h"
#include "shell/orb_window.h"
#include "shell/shell_state.h"
#include "shell/window_kinds.h"

// A const at namespace scope is local to its source file by default; the extern declaration in the
// included header is what makes this one visible elsewhere.
const char* const kRuleNetTitle = "Regelmengenübersicht";

namespace {

// Stands in for the rule net: the project's variables and rule sets at
// their places in the net, with the connections, read only.
class RuleNetOverview : public OrbWindow {
  public:
    explicit RuleNetOverview(Project* project) : project_(project) {
        setBackgroundRole(QPalette::Base);
        // Qt fills the background before paintEvent(), which therefore draws just the net.
        setAutoFillBackground(true);
    }
    MenuKind menu_kind() const override { return MenuKind::RuleNet; }
    // Room for every symbol at its place, at least 60 by 20 characters.
    QSize sizeHint() const override {
        QSize size(60 * char_width, 20 * char_height);
        if (!project_) {
            return size;
        }
        auto grow = [&](const char* name, int x, int y) {
            const QRect r = box(name, x, y);
            // expandedTo() takes the larger of each dimension, so a symbol can widen the size but
            // not shrink it. The margin is about two characters at the right and one line below.
            size = size.expandedTo(QSize(r.right() + 2 * char_width, r.bottom() + char_height));
        };
        for (Variable* v : objlist_items<Variable>(project_->variables)) {
            grow(v->name, v->net_x, v->net_y);
        }
        for (RuleSet* rs : objlist_items<RuleSet>(project_->rule_sets)) {
            grow(rs->name, rs->net_x, rs->net_y);
        }
        return size;
    }
    void on_destroy() override {
        // The project's entry is cleared just when it names this window; if another window is
        // entered there, it stays.
        if (project_ && project_->rule_net_window == handle()) {
            project_->rule_net_window = nullptr;
        }
        project_ = nullptr;
    }

  protected:
    // A variable opens in its window, whichever kind is registered for it.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (!project_ || event->button() != Qt::LeftButton) {
            return;
        }
        const QPoint at = event->position().toPoint();
        // Variables alone are searched, so a double click on a rule set does nothing.
        for (Variable* v : objlist_items<Variable>(project_->variables)) {
            if (box(v->name, v->net_x, v->net_y).contains(at)) {
                open_variable_window(v);
                return;
            }
        }
    }

    void paintEvent(QPaintEvent*) override {
        if (!project_) {
            return;
        }
        QPainter p(this);
        // Lines run between box centres and are drawn first; the filled boxes then cover the ends
        // inside them. Drawn later, the lines would cross the names.
        for (RuleSet* rs : objlist_items<RuleSet>(project_->rule_sets)) {
            const QRect r = box(rs->name, rs->net_x, rs->net_y);
            for (Variable* v : objlist_items<Variable>(rs->inputs)) {
                p.drawLine(box(v->name, v->net_x, v->net_y).center(), r.center());
            }
            for (Variable* v : objlist_items<Variable>(rs->outputs)) {
                p.drawLine(r.center(), box(v->name, v->net_x, v->net_y).center());
            }
        }
        auto draw = [&](const char* name, int x, int y, const QColor& fill) {
            const QRect r = box(name, x, y);
            p.fillRect(r, fill);
            p.drawRect(r);
            p.drawText(r, Qt::AlignCenter, QString::fromUtf8(name));
        };
        for (Variable* v : objlist_items<Variable>(project_->variables)) {
            draw(v->name, v->net_x, v->net_y, QColor(255, 255, 210));
        }
        // Drawn after the variables, so a rule set lies on top where the two overlap.
        for (RuleSet* rs : objlist_items<RuleSet>(project_->rule_sets)) {
            draw(rs->name, rs->net_x, rs->net_y, QColor(210, 230, 255));
        }
    }

  private:
    QRect box(const char* name, int x, int y) const {
        // One character width of margin on either side: a name 40 pixels wide with char_width 8
        // gives 56, and char_height 16 gives a height of 24.
        const int w = fontMetrics().horizontalAdvance(QString::fromUtf8(name)) + 2 * char_width;
        return QRect(x, y, w, char_height * 3 / 2);
    }

    Project* project_;
};

}  // namespace

OrbWindow* open_rule_net_overview(QMdiArea* client, Project* project) {
    // Reads the model as soon as it is shown, so the project has to stay alive until on_destroy()
    // has run.
    auto* overview = new RuleNetOverview(project);
    mdi_create(client, overview, QString::fromUtf8(kRuleNetTitle));
    return overview;
}
