/*
 * Strips characters a project file cannot store from line edits and multi-line edits, and moves
 * the cursor position back by what was removed before it.
 */
#include "shell/cp1252_validator.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

#include "projectfile/cp1252.h"

QValidator::State Cp1252Validator::validate(QString& input, int& pos) const {
    // Runs backwards so that a removal does not shift the positions still to be checked.
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        const QChar c = input[i];
        if (!cp1252_can_store(c.unicode()) || c == QLatin1Char('\n')) {
            input.remove(i, 1);
            if (i < pos) {
                --pos;
            }
        }
    }
    return Acceptable;
}

// Removes runs rather than single characters: a character beyond the 16-bit
// range takes two positions, and a cursor must not end up between them.
int cp1252_filter(QPlainTextEdit* edit, int pos) {
    const QString text = edit->toPlainText();
    QTextCursor cursor(edit->document());
    cursor.beginEditBlock();
    for (int end = static_cast<int>(text.size()); end > 0;) {
        if (cp1252_can_store(text[end - 1].unicode())) {
            --end;
            continue;
        }
        int start = end - 1;
        while (start > 0 && !cp1252_can_store(text[start - 1].unicode())) {
            --start;
        }
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // Only the removed part before the cursor counts. With the run 2 to 4 removed, position 5
        // becomes 3, and position 3, inside the run, becomes 2.
        if (pos > start) {
            pos -= std::min(pos, end) - start;
        }
        end = start;
    }
    cursor.endEditBlock();
    return pos;
}
