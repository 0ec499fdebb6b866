#include "shell/dir_listing.h"

#include <QDir>
#include <QFileInfo>

bool has_wildcard(const QString& text) {
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

QString last_component(const QString& text) {
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

bool extension_of(const QString& name, QString* ext) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "tank.so" has its last dot at 4 and yields "so"; "a..b" has it at 2 with another before it
    // and yields none.
    if (dot <= 0 || name[dot - 1] == QLatin1Char('.')) {
        return false;
    }
    *ext = name.mid(dot + 1);
    return true;
}

QString existing_file(const QString& full) {
    const QFileInfo info(full);
    if (info.isFile()) {
        return info.absoluteFilePath();
    }
    const QDir parent = info.dir();
    if (!parent.exists()) {
        return QString();
    }
    // Reached only when the exact spelling is no file. Hidden files take part here, though
    // matching_files leaves them out; of several spellings the first in name order wins.
    const QStringList names = parent.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) {
            return QDir::cleanPath(parent.absoluteFilePath(name));
        }
    }
    return QString();
}

QStringList matching_files(const QString& dir, const QString& pattern) {
    const QString any = pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
    // Several patterns are separated by ';' ("*.fis;*.fcl").
    return QDir(dir).entryList(any.split(QLatin1Char(';'), Qt::SkipEmptyParts), QDir::Files,
                               QDir::Name | QDir::IgnoreCase);
}

QStringList directory_rows(const QString& dir) {
    const QDir listed(dir);
    QStringList rows;
    if (!listed.isRoot()) {
        rows << QStringLiteral("[..]");
    }
    const QStringList subdirs =
        listed.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subdirs) {
        rows << QLatin1Char('[') + name + QLatin1Char(']');
    }
    return rows;
}

QString directory_row_name(const QString& row) {
    if (row.startsWith(QLatin1Char('[')) && row.endsWith(QLatin1Char(']'))) {
        return row.mid(1, row.size() - 2);
    }
    return row;
}
