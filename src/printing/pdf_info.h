#pragma once
// An entry added to the document information of a finished PDF file, for
// what Qt's writer has no setter for (the author). The file is left as Qt
// wrote it and an incremental update is appended: a new information
// dictionary with the old entries and the new one, a cross-reference
// section for it and a trailer pointing back to the old one, as any reader
// applies updates.

#include <QByteArray>
#include <QString>

// Adds `key` (a PDF name without the slash, "Author", one the dictionary
// does not hold yet) with the text `value` to the information dictionary
// of `pdf`. False, `pdf` unchanged, when the file does
// not end in a classic cross-reference table and trailer naming its
// information dictionary.
bool pdf_add_info_entry(QByteArray* pdf, const QByteArray& key, const QString& value);
