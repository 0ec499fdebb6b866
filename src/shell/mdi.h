#pragma once
// MDI children and the broadcasts to the windows of a project.

#include <QSize>
#include <QString>
#include <cstdint>

#include "platform/window.h"

class OrbWindow;
class QMdiArea;
struct ObjList;
struct Project;

// Puts `child` into the MDI area as a sub-window titled `title` and shows
// it; the area takes ownership. A null size leaves the size to the child's
// size hint. Returns the child's handle.
Window mdi_create(QMdiArea* client, OrbWindow* child, const QString& title, QSize size = QSize());

// Destroys the MDI child behind a handle (OrbWindow::destroy). A stale or
// null handle is ignored.
void mdi_destroy(Window window);

// SendMessage to the window of every variable of the project that has one;
// the first nonzero result ends the walk and is returned.
MsgResult send_to_variable_windows(const Project* project, std::uint32_t msg, WParam wparam,
                                   LParam lparam);
// SendMessage to the window of every rule set of the list that has one.
void send_to_rule_set_windows(const ObjList* rule_sets, std::uint32_t msg, WParam wparam,
                              LParam lparam);
