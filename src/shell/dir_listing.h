#pragma once
// The directory listings of the dialogs that pick files by typed names and
// patterns (the file dialog, "DLL Verwaltung"): wildcards, names matched
// without regard to case, and the list of directories as "[name]" rows.

#include <QString>
#include <QStringList>

// Whether a typed text holds "*" or "?".
bool has_wildcard(const QString& text);

// The text after the last "/" (all of it when there is none).
QString last_component(const QString& text);

// The extension of a name: after its last ".", when that "." is not the
// first character and not preceded by another "." ("." and ".." have none,
// "tank." has the empty one). False when there is none.
bool extension_of(const QString& name, QString* ext);

// File names on this system are case sensitive while the names the user
// types are not: the cleaned absolute path of the existing file whose name
// equals the path's last component without regard to case (the exact
// spelling first); empty when there is none.
QString existing_file(const QString& full);

// The files of `dir` whose names match `pattern` without regard to case
// ("*.*" means every file, with or without an extension), sorted by name.
QStringList matching_files(const QString& dir, const QString& pattern);

// The rows of a directory list: "[..]" unless `dir` is the root, then
// "[name]" for each subdirectory, sorted by name.
QStringList directory_rows(const QString& dir);

// The name a directory row stands for: the row without its brackets.
QString directory_row_name(const QString& row);
