#pragma once
// The analysis windows exist once per frame: asked for again, the open one
// is brought to the front instead of a second being made.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>
#include <QString>

#include "shell/frame.h"
#include "shell/mdi.h"
#include "shell/orb_window.h"

// The window of kind W that `handle` names, refreshed by `refresh` and
// raised, or a new one titled `title` at `size`; null without a frame.
template <typename W, typename Refresh>
W* open_single_window(Window& handle, const QString& title, QSize size, Refresh refresh) {
    Frame* frame = main_frame();
    if (!frame || !frame->mdi_client()) {
        return nullptr;
    }
    if (auto* w = qobject_cast<W*>(OrbWindow::from_handle(handle))) {
        refresh(*w);
        if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            sub->showNormal();
            frame->mdi_client()->setActiveSubWindow(sub);
        }
        return w;
    }
    auto* w = new W();
    handle = mdi_create(frame->mdi_client(), w, title, size);
    return w;
}
