#include "shell/dll_add_rule.h"

#include <QDir>
#include <QFileInfo>

#include "channels/channel_registry.h"
#include "shell/dir_listing.h"

namespace {

QString absolute(const QString& dir, const QString& text) {
    return QDir::cleanPath(QDir::isAbsolutePath(text) ? text : dir + QLatin1Char('/') + text);
}

}  // namespace

DllAddResult dll_add_rule(const QString& typed, const QString& dir, const QString& pattern,
                          const QStringList& entries) {
    DllAddResult result;
    result.text = typed.left(kDllPathChars).trimmed();
    QString text = result.text;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty()) {
        return result;
    }
    QString listing = text;
    if (!has_wildcard(text)) {
        const QString file = existing_file(absolute(dir, text));
        if (!file.isEmpty()) {
            QString ext;
            if (!extension_of(last_component(file), &ext) ||
                ext.compare(kDllExtension, Qt::CaseInsensitive) != 0) {
                result.kind = DllAddResult::wrong_extension;
                return result;
            }
            // Registered resolved: a link swapped later cannot lead the
            // entry to another file.
            const QString resolved = QFileInfo(file).canonicalFilePath();
            result.path = resolved.isEmpty() ? file : resolved;
            const std::string path = result.path.toStdString();
            result.kind = DllAddResult::add;
            if (path.size() > static_cast<std::size_t>(kDllPathChars) || !channel_path_fits(path)) {
                result.kind = DllAddResult::bad_name;
            }
            for (const QString& entry : entries) {
                if (result.kind == DllAddResult::add &&
                    channel_path_equal(entry.toStdString(), path)) {
                    result.kind = DllAddResult::registered;
                }
            }
            return result;
        }
        if (!listing.endsWith(QLatin1Char('/'))) {
            listing += QLatin1Char('/');
        }
        listing += pattern;
    }
    const int slash = listing.lastIndexOf(QLatin1Char('/'));
    const QString target = slash < 0 ? dir : absolute(dir, listing.left(slash + 1));
    const QString rest = listing.mid(slash + 1);
    if (!QFileInfo(target).isDir() || !QDir(target).isReadable()) {
        result.kind = DllAddResult::bad_name;
        return result;
    }
    result.kind = DllAddResult::list;
    result.dir = target;
    result.pattern = rest.isEmpty() ? pattern : rest;
    return result;
}
