#pragma once
// The window layout of a project: which of its windows are shown, where,
// in which state, and in which view each rule set is shown. It is kept per
// project file in the settings folder (layouts.ini beside the settings
// file), stored when the project's windows close and restored when the
// file is opened again.

#include <QList>
#include <QRect>
#include <QString>

class QMdiArea;
struct Project;

struct WindowPlace {
    // "net", "variable", "ruleset" or "tool".
    QString kind;
    // The variable's or rule set's name; the tool's command as a number.
    QString name;
    int mode = 0;  // a rule set's view
    QRect geometry;
    bool maximized = false;
    bool minimized = false;
};

// The shown windows of the project in `client`, in their stacking order
// (the active one last).
QList<WindowPlace> layout_capture(const QMdiArea* client, const Project* project);

// Opens and places the windows of `layout` whose objects the project still
// has; tool windows not in it are hidden. The project's windows are open
// already (the rule net and the tools).
void layout_restore(QMdiArea* client, Project* project, const QList<WindowPlace>& layout);

// The layout stored for a project file (absolute path), empty when none.
QList<WindowPlace> layout_load(const QString& project_path);
// Stores `layout` for the project file; an empty path stores nothing.
void layout_store(const QString& project_path, const QList<WindowPlace>& layout);
