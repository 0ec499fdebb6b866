#include "shell/window_layout.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/messages.h"
#include "shell/orb_window.h"
#include "shell/settings.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"

namespace {

QString layout_file() {
    return QFileInfo(settings_file_path()).absolutePath() + QStringLiteral("/layouts.ini");
}

// A group name from the path: paths hold characters the INI form would
// have to escape.
QString group_of(const QString& project_path) {
    const QByteArray path = QFileInfo(project_path).absoluteFilePath().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex());
}

QMdiSubWindow* sub_of(Window window) {
    OrbWindow* w = OrbWindow::from_handle(window);
    return w ? w->mdi_frame() : nullptr;
}

// The sub-window a place stands for, opening it when needed; null when its
// object is gone.
QMdiSubWindow* open_place(Project* project, const WindowPlace& place) {
    if (place.kind == QLatin1String("net")) {
        return sub_of(project->rule_net_window);
    }
    const QByteArray name = place.name.toUtf8();
    if (place.kind == QLatin1String("variable")) {
        Variable* v = variable_find(project->variables, name.constData());
        return v && open_variable_window(v) ? sub_of(v->window) : nullptr;
    }
    if (place.kind == QLatin1String("ruleset")) {
        for (RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
            if (name != r->name) {
                continue;
            }
            if (!r->window && place.mode >= 1 && place.mode <= kRuleSetViewCount &&
                ruleset_can_show(r, static_cast<std::int16_t>(place.mode))) {
                r->edit_mode = static_cast<std::int16_t>(place.mode);
            }
            return open_ruleset_window(r) ? sub_of(r->window) : nullptr;
        }
        return nullptr;
    }
    if (place.kind == QLatin1String("tool")) {
        ToolEntry* entry = tool_entry(place.name.toInt());
        if (!entry || !entry->active || !entry->instance) {
            return nullptr;
        }
        tool_notify_one(entry, UM_TOOL_SHOW, 1, 0);
        return sub_of(entry->instance);
    }
    return nullptr;
}

}  // namespace

QList<WindowPlace> layout_capture(const QMdiArea* client, const Project* project) {
    QList<WindowPlace> layout;
    if (!client || !project) {
        return layout;
    }
    for (QMdiSubWindow* sub : client->subWindowList(QMdiArea::StackingOrder)) {
        if (sub->isHidden()) {
            continue;
        }
        auto* w = qobject_cast<OrbWindow*>(sub->widget());
        if (!w) {
            continue;
        }
        const Window h = w->handle();
        WindowPlace place;
        if (h == project->rule_net_window) {
            place.kind = QStringLiteral("net");
        }
        for (const Variable* v : objlist_items<Variable>(project->variables)) {
            if (v->window == h) {
                place.kind = QStringLiteral("variable");
                place.name = QString::fromUtf8(v->name);
            }
        }
        for (const RuleSet* r : objlist_items<RuleSet>(project->rule_sets)) {
            if (r->window == h) {
                place.kind = QStringLiteral("ruleset");
                place.name = QString::fromUtf8(r->name);
                place.mode = r->edit_mode;
            }
        }
        for (const auto& [cmd, kind] : window_kinds().commands) {
            const ToolEntry* entry = kind.tool ? tool_entry(cmd) : nullptr;
            if (entry && entry->instance == h) {
                place.kind = QStringLiteral("tool");
                place.name = QString::number(cmd);
            }
        }
        if (place.kind.isEmpty()) {
            continue;
        }
        place.maximized = sub->isMaximized();
        place.minimized = sub->isMinimized();
        // A maximised or minimised window keeps the place it goes back to.
        place.geometry =
            sub->isMaximized() || sub->isMinimized() ? sub->normalGeometry() : sub->geometry();
        if (!place.geometry.isValid()) {
            place.geometry = sub->geometry();
        }
        layout.append(place);
    }
    return layout;
}

void layout_restore(QMdiArea* client, Project* project, const QList<WindowPlace>& layout) {
    if (!client || !project || layout.isEmpty()) {
        return;
    }
    // Tools the layout does not show are hidden.
    for (const auto& [cmd, kind] : window_kinds().commands) {
        ToolEntry* entry = kind.tool ? tool_entry(cmd) : nullptr;
        if (!entry || !entry->active || !entry->instance) {
            continue;
        }
        const QString name = QString::number(cmd);
        bool listed = false;
        for (const WindowPlace& place : layout) {
            listed = listed || (place.kind == QLatin1String("tool") && place.name == name);
        }
        if (!listed) {
            tool_notify_one(entry, UM_TOOL_SHOW, 0, 0);
        }
    }
    // Placed and raised in their stacking order; the states after, as the
    // area hands a maximised state on to the window activated next.
    QList<QPair<QMdiSubWindow*, const WindowPlace*>> opened;
    for (const WindowPlace& place : layout) {
        QMdiSubWindow* sub = open_place(project, place);
        if (!sub) {
            continue;
        }
        sub->showNormal();
        if (place.geometry.isValid()) {
            sub->setGeometry(place.geometry);
        }
        client->setActiveSubWindow(sub);
        opened.append({sub, &place});
    }
    for (const auto& [sub, place] : opened) {
        if (place->minimized) {
            sub->showMinimized();
        }
    }
    for (const auto& [sub, place] : opened) {
        if (place->maximized) {
            sub->showMaximized();
        }
    }
    if (!opened.isEmpty()) {
        client->setActiveSubWindow(opened.back().first);
    }
}

QList<WindowPlace> layout_load(const QString& project_path) {
    QList<WindowPlace> layout;
    if (project_path.isEmpty()) {
        return layout;
    }
    QSettings file(layout_file(), QSettings::IniFormat);
    file.beginGroup(group_of(project_path));
    const int count = file.beginReadArray(QStringLiteral("window"));
    for (int i = 0; i < count; ++i) {
        file.setArrayIndex(i);
        WindowPlace place;
        place.kind = file.value(QStringLiteral("kind")).toString();
        place.name = file.value(QStringLiteral("name")).toString();
        place.mode = file.value(QStringLiteral("mode")).toInt();
        place.geometry = file.value(QStringLiteral("geometry")).toRect();
        place.maximized = file.value(QStringLiteral("maximized")).toBool();
        place.minimized = file.value(QStringLiteral("minimized")).toBool();
        layout.append(place);
    }
    file.endArray();
    file.endGroup();
    return layout;
}

void layout_store(const QString& project_path, const QList<WindowPlace>& layout) {
    if (project_path.isEmpty()) {
        return;
    }
    QSettings file(layout_file(), QSettings::IniFormat);
    const QString group = group_of(project_path);
    file.remove(group);
    file.beginGroup(group);
    file.setValue(QStringLiteral("path"), QFileInfo(project_path).absoluteFilePath());
    file.beginWriteArray(QStringLiteral("window"), static_cast<int>(layout.size()));
    for (int i = 0; i < layout.size(); ++i) {
        const WindowPlace& place = layout[i];
        file.setArrayIndex(i);
        file.setValue(QStringLiteral("kind"), place.kind);
        file.setValue(QStringLiteral("name"), place.name);
        file.setValue(QStringLiteral("mode"), place.mode);
        file.setValue(QStringLiteral("geometry"), place.geometry);
        file.setValue(QStringLiteral("maximized"), place.maximized);
        file.setValue(QStringLiteral("minimized"), place.minimized);
    }
    file.endArray();
    file.endGroup();
}
