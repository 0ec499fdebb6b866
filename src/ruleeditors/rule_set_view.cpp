#include "ruleeditors/rule_set_view.h"

#include <QMdiSubWindow>
#include <QPalette>

#include "shell/mdi.h"

RuleSetView::RuleSetView() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
}

OrbWindow* show_rule_set_view(QMdiArea* client, OrbWindow* view) {
    mdi_create(client, view, view->windowTitle());
    if (QMdiSubWindow* sub = view->mdi_frame()) {
        sub->resize(sub->size() - view->size() + view->sizeHint());
    }
    return view;
}
