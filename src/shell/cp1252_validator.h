#pragma once
// Text fields whose contents end up in a project file accept only what the
// file can store (cp1252_can_store), as it is typed or pasted.

#include <QValidator>

class QPlainTextEdit;

// For a line edit: drops every character the file cannot store, and line
// breaks, wherever they are in the input, keeping the cursor on the text
// around it. Always Acceptable, so nothing is refused as a whole.
class Cp1252Validator : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// For a multi-line edit: removes every character the file cannot store from
// the edit's document as one undo step and returns the new cursor position
// for the old one, pos. Line breaks stay.
int cp1252_filter(QPlainTextEdit* edit, int pos);
