#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "model/text.h"

Placement window_placement = placement_default();
ObjList* dll_registry = nullptr;

Placement placement_default() {
    return {kPlacementDefault, kPlacementDefault, kPlacementDefault, kPlacementDefault, 0};
}

namespace {

// The stored values are an origin and an extent (the frame writes width and
// height); the extent is checked, not the difference of the two.
void check_pair(int& origin, int& extent, int screen, int minimum) {
    if (extent > screen) {
        origin = 0;
        extent = screen;
    } else if (extent < minimum) {
        extent = minimum;
    }
}

}  // namespace

Placement placement_parse(const QString& text, QSize screen, QSize min_size) {
    Placement p = placement_default();
    int v[5];
    const QByteArray bytes = text.toLatin1();
    if (std::sscanf(bytes.constData(), "%i %i %i %i %i", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) {
        return p;
    }
    p = {v[0], v[1], v[2], v[3], v[4] ? 1 : 0};
    check_pair(p.left, p.width, screen.width(), min_size.width());
    check_pair(p.top, p.height, screen.height(), min_size.height());
    return p;
}

QString placement_format(const Placement& p) {
    char text[80];
    std::snprintf(text, sizeof text, "%i %i %i %i %i", p.left, p.top, p.width, p.height,
                  p.maximized);
    return QString::fromLatin1(text);
}

Placement placement_limit(const Placement& p, QSize screen) {
    Placement r = p;
    auto limit = [](int& value, int max) {
        if (value != kPlacementDefault && value > max) {
            value = max;
        }
    };
    limit(r.left, screen.width());
    limit(r.width, screen.width());
    limit(r.top, screen.height());
    limit(r.height, screen.height());
    return r;
}

namespace {

// GetPrivateProfileInt: the leading decimal number, else the default.
int leading_int(const QString& text, int fallback) {
    const QByteArray bytes = text.trimmed().toLatin1();
    char* end = nullptr;
    const long value = std::strtol(bytes.constData(), &end, 10);
    return end == bytes.constData() ? fallback : static_cast<int>(value);
}

// A value as text; a list (an unquoted comma in a file edited by hand)
// is joined back as it was written.
QString text_value(const QSettings& s, const QString& key) {
    const QVariant v = s.value(key);
    if (v.typeId() == QMetaType::QStringList) {
        return v.toStringList().join(QStringLiteral(", "));
    }
    return v.toString();
}

}  // namespace

SettingsData settings_load(const QString& path, QSize screen, QSize min_size) {
    SettingsData data{placement_default(), {}};
    if (!QFileInfo::exists(path)) {
        return data;
    }
    QSettings s(path, QSettings::IniFormat);
    data.placement = placement_parse(text_value(s, QStringLiteral("ORB/Window")), screen, min_size);
    const int count = leading_int(text_value(s, QStringLiteral("DLLs/NumDLLs")), 0);
    for (int i = 0; i < count; ++i) {
        const QString dll = text_value(s, QStringLiteral("DLLs/DLL%1").arg(i));
        if (dll.isEmpty()) {
            break;
        }
        data.dlls.push_back(dll);
    }
    return data;
}

bool settings_store(const QString& path, const SettingsData& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings s(path, QSettings::IniFormat);
    s.setValue(QStringLiteral("ORB/Window"), placement_format(data.placement));
    s.remove(QStringLiteral("DLLs"));
    s.setValue(QStringLiteral("DLLs/NumDLLs"), QString::number(data.dlls.size()));
    for (int i = 0; i < data.dlls.size(); ++i) {
        s.setValue(QStringLiteral("DLLs/DLL%1").arg(i), data.dlls[i]);
    }
    s.sync();
    return s.status() == QSettings::NoError;
}

QString settings_file_path() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/orbweaver/orbweaver.ini");
}

void settings_read(QSize screen, QSize min_size) {
    const SettingsData data = settings_load(settings_file_path(), screen, min_size);
    window_placement = data.placement;
    objlist_destroy_all(dll_registry);
    dll_registry = objlist_create();
    for (const QString& dll : data.dlls) {
        auto* block = static_cast<char*>(mem_alloc(kDllPathBytes));
        if (!block) {
            break;
        }
        text_copy(block, kDllPathBytes, dll.toUtf8().constData(), kDllPathChars);
        objlist_append(dll_registry, block);
    }
}

bool settings_write() {
    SettingsData data{window_placement, {}};
    for (char* dll : objlist_items<char>(dll_registry)) {
        data.dlls.push_back(QString::fromUtf8(dll));
    }
    const bool ok = settings_store(settings_file_path(), data);
    objlist_destroy_all(dll_registry);
    dll_registry = nullptr;
    return ok;
}
