#include "ruleeditors/rule_set_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>

#include "model/change_hub.h"
#include "model/project.h"
#include "ruleeditors/activity_feed.h"
#include "shell/mdi.h"
#include "widgets/rule_net_icon.h"

RuleSetView::RuleSetView() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowIcon(rule_net_icon());
    ActivityFeed::instance().attach(this);
}

RuleSetView::~RuleSetView() {
    ActivityFeed::instance().detach(this);
}

const QuietResult* RuleSetView::activity() const {
    return ActivityFeed::instance().current(project_);
}

void RuleSetView::activity_changed() {}

bool RuleSetView::running() const {
    return project_ && project_->sim_running != 0;
}

void RuleSetView::rules_changed(RuleSet* rule_set) {
    announce_rules(rule_set);
    set_modified();
}

void RuleSetView::announce_rules(RuleSet* rule_set) {
    announce(project_, change::RulesChanged{rule_set});
}

void RuleSetView::resize_frame(QSize client) {
    QMdiSubWindow* sub = mdi_frame();
    if (!sub) {
        return;
    }
    QSize frame = sub->size() - size() + client;
    // An area not shown yet has no size worth keeping to.
    if (const QMdiArea* area = sub->mdiArea(); area && area->isVisible()) {
        frame = frame.boundedTo(area->viewport()->size());
    }
    sub->resize(frame);
}

OrbWindow* show_rule_set_view(QMdiArea* client, Project* project, RuleSetView* view) {
    view->set_project(project);
    mdi_create(client, view, view->windowTitle());
    view->resize_frame(view->sizeHint());
    return view;
}
