#include "ruleeditors/rule_set_view.h"

#include <QMdiSubWindow>
#include <QPalette>

#include "shell/mdi.h"
#include "shell/orb_window.h"

void set_button_face_background(QWidget* widget) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

OrbWindow* show_rule_set_view(QMdiArea* client, OrbWindow* view) {
    mdi_create(client, view, view->windowTitle());
    if (QMdiSubWindow* sub = view->mdi_frame()) {
        sub->resize(sub->size() - view->size() + view->sizeHint());
    }
    return view;
}
