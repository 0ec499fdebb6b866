#include "printing/pdf_info.h"

#include <QRegularExpression>

namespace {

// A text string as UTF-16 big-endian with its byte order mark, in hex: no
// character needs escaping.
QByteArray text_string(const QString& value) {
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : value) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

// The number after `name` in the dictionary text, or -1.
long long dict_number(const QByteArray& dict, const char* name) {
    const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+)").arg(QLatin1String(name)));
    const auto m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

}  // namespace

bool pdf_add_info_entry(QByteArray* pdf, const QByteArray& key, const QString& value) {
    const QByteArray& in = *pdf;
    // The last trailer and the cross-reference table it follows.
    const qsizetype start_at = in.lastIndexOf("startxref");
    const qsizetype trailer_at = in.lastIndexOf("trailer", start_at);
    if (start_at < 0 || trailer_at < 0) {
        return false;
    }
    const QByteArray trailer = in.mid(trailer_at, start_at - trailer_at);
    bool ok = false;
    const long long previous =
        in.mid(start_at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || previous <= 0 || previous >= in.size() || in.mid(previous, 4) != "xref") {
        return false;
    }
    const long long size = dict_number(trailer, "Size");
    const long long info = dict_number(trailer, "Info");
    const QRegularExpression root_re(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const auto root = root_re.match(QString::fromLatin1(trailer));
    if (size <= 0 || info <= 0 || !root.hasMatch()) {
        return false;
    }
    // The old dictionary's entries as they are: its text from "<<" to the
    // last ">>" before "endobj" (a title's bytes may hold anything).
    const QByteArray head = QByteArray::number(info) + " 0 obj";
    const qsizetype obj_at = in.indexOf("\n" + head);
    const qsizetype open = obj_at < 0 ? -1 : in.indexOf("<<", obj_at);
    const qsizetype end = open < 0 ? -1 : in.indexOf("endobj", open);
    const qsizetype close = end < 0 ? -1 : in.lastIndexOf(">>", end);
    if (close <= open) {
        return false;
    }
    QByteArray entries = in.mid(open + 2, close - open - 2);
    if (!entries.endsWith('\n')) {
        entries += '\n';
    }
    entries += '/' + key + ' ' + text_string(value) + '\n';

    QByteArray update;
    if (!in.endsWith('\n')) {
        update += '\n';
    }
    const long long object = size;
    const long long object_at = in.size() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n" + entries + ">>\nendobj\n";
    const long long xref_at = in.size() + update.size();
    update += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(object) + " 1\n" +
              QByteArray::number(object_at).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Info " +
              QByteArray::number(object) + " 0 R\n/Root " + root.captured(1).toLatin1() +
              "\n/Prev " + QByteArray::number(previous) + "\n>>\nstartxref\n" +
              QByteArray::number(xref_at) + "\n%%EOF\n";
    pdf->append(update);
    return true;
}
