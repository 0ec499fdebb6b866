#pragma once
// The settings file: the frame's placement ("ORB/Window") and the list of
// registered channel libraries ("DLLs/NumDLLs", "DLLs/DLL<i>"), in INI form
// at $XDG_CONFIG_HOME/orbweaver/orbweaver.ini. Read once at start, written
// once at the normal end.
//
// The reading and writing functions take the file path and the screen
// figures as arguments, so they work without a frame.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "channels/channel_registry.h"

struct ObjList;

// A placement value the window system chooses (CW_USEDEFAULT, kept as a
// 16-bit value in the settings file).
constexpr int kPlacementDefault = -32768;

// The smallest frame; the placement check keeps width and height at least
// this large, and the frame cannot be made smaller.
constexpr int kFrameMinWidth = 200;
constexpr int kFrameMinHeight = 150;

struct Placement {
    int left;
    int top;
    int width;
    int height;
    int maximized;  // 0 / 1
};

// All four values kPlacementDefault, not maximized.
Placement placement_default();

// "Window" as stored: "%i %i %i %i %i". Fewer than five numbers give the
// default placement. Of five, each pair is checked against the screen: a
// width larger than the screen width puts the window at the left edge with
// the screen's width; a width below the minimum becomes the minimum; the
// same for top and height.
Placement placement_parse(const QString& text, QSize screen, QSize min_size);
QString placement_format(const Placement& placement);

// The frame geometry for a placement: every value limited to the screen
// size. Values still kPlacementDefault stay so.
Placement placement_limit(const Placement& placement, QSize screen);

// The placement with the default origin in place of one that would leave
// the frame without any visible part on the available screens
// (`screens`: their available geometries). An extent still
// kPlacementDefault counts as the minimum size. No screens: unchanged.
Placement placement_keep_visible(const Placement& placement, const QList<QRect>& screens,
                                 QSize min_size = QSize(kFrameMinWidth, kFrameMinHeight));

// How many steps the undo history keeps ("ORB/UndoSteps") when the file
// names no positive number.
constexpr int kUndoStepsDefault = 200;

// Whether the rule views mark the firing grades ("ORB/ShowActivity": 1
// always, 0 never): the user's last choice of "Aktivität zeigen". Unset
// until the user chooses: then they are marked while a simulation runs.
constexpr int kShowActivityUnset = -1;

struct SettingsData {
    Placement placement;
    QStringList dlls;  // full paths, in registration order
    int undo_steps = kUndoStepsDefault;
    int show_activity = kShowActivityUnset;
};

// Reads a settings file (profile_file.h: values verbatim). A missing file or
// key gives the defaults; the DLL list ends at the first missing or empty
// entry, so a gap hides the entries behind it. A file that is there but no
// regular file (a folder, a device, a pipe) or cannot be read is ignored
// with a warning on stderr: the defaults again.
SettingsData settings_load(const QString& path, QSize screen, QSize min_size);

// Writes the placement, the choice of marking the firing grades when there
// is one, and replaces the whole "DLLs" section by the list,
// through the safe writer (foundation/safe_file.h). Every other line of the
// file is kept. False, with a warning on stderr, when the file could not be
// read first or not be written (a target that is no regular file is never
// written).
bool settings_store(const QString& path, const SettingsData& data);

// $XDG_CONFIG_HOME/orbweaver/orbweaver.ini ($HOME/.config when unset).
QString settings_file_path();

// The process-wide settings.
// The frame's placement, kept current by the frame on every move and resize.
extern Placement window_placement;
// The registered channel libraries: texts of kDllPathBytes bytes from the
// memory manager, owned by this list; null before settings_read and after
// settings_write.
extern ObjList* dll_registry;
// The steps of the undo history; kUndoStepsDefault until settings_read.
extern int undo_steps;
// The user's choice of marking the firing grades (kShowActivityUnset, 0,
// 1), read at start and written at the end with the rest.
extern int show_activity;

// Start: fills window_placement and dll_registry from the settings file.
void settings_read(QSize screen, QSize min_size = QSize(kFrameMinWidth, kFrameMinHeight));
// End: writes window_placement and dll_registry, then destroys the list
// with its texts. False when the file could not be written.
bool settings_write();
