#pragma once
// The OK and "Abbrechen" buttons that close most dialogs.

class QDialog;
class QHBoxLayout;
class QPushButton;

// OK (control 1, the default button) and "Abbrechen" (control 2) at the
// right of a new row, connected to the dialog's accept and reject. The
// caller puts the row into its layout; `ok`, when given, receives the OK
// button.
QHBoxLayout* ok_cancel_row(QDialog* dialog, QPushButton** ok = nullptr);
