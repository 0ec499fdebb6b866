#include "ruleeditors/rule_set_view.h"

#include <QMdiSubWindow>
#include <QPalette>

#include "shell/mdi.h"
#include "widgets/rule_net_icon.h"

RuleSetView::RuleSetView() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowIcon(rule_net_icon());
}

OrbWindow* show_rule_set_view(QMdiArea* client, OrbWindow* view) {
    mdi_create(client, view, view->windowTitle());
    if (QMdiSubWindow* sub = view->mdi_frame()) {
        sub->resize(sub->size() - view->size() + view->sizeHint());
    }
    return view;
}
