#pragma once
// What "&Zufügen" of "DLL Verwaltung" does with the text typed into its
// file-name box: register a channel library, refuse it, or list another
// directory. A plain function on the file system, so the rule is tested
// without the dialog.

#include <QString>
#include <QStringList>

// The extension of channel libraries and the dialog's first pattern.
inline const QString kDllExtension = QStringLiteral("so");
inline const QString kDllPattern = QStringLiteral("*.so");

struct DllAddResult {
    enum Kind {
        nothing,          // a blank text
        add,              // register `path`
        registered,       // 67: `path` is in the list already
        wrong_extension,  // 66: an existing file without ".so"
        list,             // list `dir` with `pattern`, the current pattern from now on
        bad_name,         // 68: neither a library, a directory nor a pattern in one
    };
    Kind kind = nothing;
    QString text;     // the text as taken (its first 95 characters, without blanks around)
    QString path;     // add, registered: the file's resolved path as the file system spells it
    QString dir;      // list: absolute, cleaned
    QString pattern;  // list
};

// The rule for `typed` in the current directory `dir` (absolute) with the
// current pattern, against the entries of the dialog's list:
//   - no wildcard and an existing file (found without regard to case): its
//     full path with every link resolved (realpath); with the extension "so" (any case) it is added
//     unless an entry equal to it but for case is there; a path longer than an entry holds (95
//     bytes of UTF-8) cannot be stored and is a bad name;
//   - no wildcard and no such file: taken as a directory, "/" and the
//     current pattern appended;
//   - then (and for wildcards) the part before the last "/" must name a
//     directory, relative to `dir` unless absolute, and the rest is the
//     pattern to list there; an empty rest lists the current pattern.
// "\" counts as "/".
DllAddResult dll_add_rule(const QString& typed, const QString& dir, const QString& pattern,
                          const QStringList& entries);
