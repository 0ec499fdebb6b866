#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "channels/channel_registry.h"
#include "foundation/bounded_read.h"
#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "foundation/profile_file.h"
#include "foundation/safe_file.h"
#include "model/text.h"

Placement window_placement = placement_default();
int undo_steps = kUndoStepsDefault;
int show_activity = kShowActivityUnset;
ObjList* dll_registry = nullptr;

Placement placement_default() {
    return {kPlacementDefault, kPlacementDefault, kPlacementDefault, kPlacementDefault, 0};
}

namespace {

// Far more than the keys the program keeps; a file larger than this is no
// settings file of ours.
constexpr std::size_t kSettingsReadLimit = std::size_t{1} << 20;

// The stored values are an origin and an extent (the frame writes width and
// height); the extent is checked, not the difference of the two.
void check_pair(int& origin, int& extent, int screen, int minimum) {
    // On a screen 1920 wide with a minimum of 400, an extent of 2500 becomes 1920 at origin 0,
    // while 300 becomes 400 and keeps its origin.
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
    // All five numbers must be there; with fewer, the defaults are returned as a whole instead of
    // a half-read placement. %i also reads hexadecimal with 0x and octal with a leading 0.
    if (std::sscanf(bytes.constData(), "%i %i %i %i %i", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) {
        return p;
    }
    // Any non-zero last number counts as maximized and is stored as 1.
    p = {v[0], v[1], v[2], v[3], v[4] ? 1 : 0};
    check_pair(p.left, p.width, screen.width(), min_size.width());
    check_pair(p.top, p.height, screen.height(), min_size.height());
    return p;
}

QString placement_format(const Placement& p) {
    // Five ints of up to 11 characters, four spaces and the terminator need 60 bytes.
    char text[80];
    std::snprintf(text, sizeof text, "%i %i %i %i %i", p.left, p.top, p.width, p.height,
                  p.maximized);
    return QString::fromLatin1(text);
}

Placement placement_limit(const Placement& p, QSize screen) {
    Placement r = p;
    auto limit = [](int& value, int max) {
        // The default marker is passed over, because lowering it would turn it into an ordinary
        // coordinate. There is no lower bound, so negative positions to the left of or above the
        // screen remain.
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

Placement placement_keep_visible(const Placement& p, const QList<QRect>& screens, QSize min_size) {
    if (p.left == kPlacementDefault || p.top == kPlacementDefault || screens.isEmpty()) {
        return p;
    }
    // The minimum size stands in for a default one in this test alone; the result keeps the
    // default.
    const QRect frame(p.left, p.top, p.width == kPlacementDefault ? min_size.width() : p.width,
                      p.height == kPlacementDefault ? min_size.height() : p.height);
    for (const QRect& screen : screens) {
        // Any overlap is enough. With one screen of 1920 by 1080 at the origin, a frame at left
        // 2500 misses it and gets the default position but keeps its size.
        if (screen.intersects(frame)) {
            return p;
        }
    }
    Placement r = p;
    r.left = kPlacementDefault;
    r.top = kPlacementDefault;
    return r;
}

namespace {

QString text_value(const ProfileFile& file, const char* section, const std::string& key) {
    return QString::fromStdString(profile_get(file, section, key).value_or(""));
}

void warn(const QString& path, const char* what, FileStatus status) {
    std::fprintf(stderr, "orbweaver: %s: %s; %s\n", path.toUtf8().constData(),
                 file_status_text(status), what);
}

// The file's lines; a missing file has none. False (with a warning) when
// the file is there but cannot be read as a settings file.
bool read_profile(const QString& path, const char* consequence, ProfileFile* file) {
    std::string text;
    const FileStatus status =
        read_bounded_file(path.toUtf8().constData(), kSettingsReadLimit, &text);
    // A missing file is no error, so a first start goes on without a warning.
    if (status != FileStatus::ok && status != FileStatus::missing) {
        warn(path, consequence, status);
        return false;
    }
    *file = profile_parse(text);
    return true;
}

}  // namespace

SettingsData settings_load(const QString& path, QSize screen, QSize min_size) {
    SettingsData data{placement_default(), {}, kUndoStepsDefault};
    ProfileFile file;
    if (!read_profile(path, "the defaults are used", &file)) {
        return data;
    }
    data.placement = placement_parse(text_value(file, "ORB", "Window"), screen, min_size);
    bool number = false;
    const int steps = text_value(file, "ORB", "UndoSteps").trimmed().toInt(&number);
    if (number && steps > 0) {
        data.undo_steps = steps;
    }
    const QString shown = text_value(file, "ORB", "ShowActivity").trimmed();
    if (shown == QLatin1String("0") || shown == QLatin1String("1")) {
        data.show_activity = shown.toInt();
    }
    for (const std::string& dll : channel_registry_load(file)) {
        data.dlls.push_back(QString::fromStdString(dll));
    }
    return data;
}

bool settings_store(const QString& path, const SettingsData& data) {
    ProfileFile file;
    if (!read_profile(path, "the settings are not saved", &file)) {
        return false;
    }
    profile_set(&file, "ORB", "Window", placement_format(data.placement).toStdString());
    if (data.show_activity == 0 || data.show_activity == 1) {
        profile_set(&file, "ORB", "ShowActivity", std::to_string(data.show_activity));
    }
    std::vector<std::string> dlls;
    for (const QString& dll : data.dlls) {
        dlls.push_back(dll.toStdString());
    }
    channel_registry_store(&file, dlls);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::string text = profile_text(file);
    const FileStatus status = safe_file_write(path.toUtf8().constData(), text.data(), text.size());
    if (status != FileStatus::ok) {
        warn(path, "the settings are not saved", status);
        return false;
    }
    return true;
}

QString settings_file_path() {
    return QString::fromStdString(profile_user_settings_path());
}

void settings_read(QSize screen, QSize min_size) {
    const SettingsData data = settings_load(settings_file_path(), screen, min_size);
    window_placement = data.placement;
    undo_steps = data.undo_steps;
    show_activity = data.show_activity;
    std::vector<std::string> dlls;
    for (const QString& dll : data.dlls) {
        dlls.push_back(dll.toStdString());
    }
    objlist_destroy_all(dll_registry);
    dll_registry = channel_registry_create(dlls);
}

bool settings_write() {
    SettingsData data{window_placement, {}};
    data.show_activity = show_activity;
    for (const std::string& dll : channel_registry_paths(dll_registry)) {
        data.dlls.push_back(QString::fromStdString(dll));
    }
    const bool ok = settings_store(settings_file_path(), data);
    objlist_destroy_all(dll_registry);
    dll_registry = nullptr;
    return ok;
}
