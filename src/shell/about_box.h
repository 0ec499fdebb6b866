#pragma once
// The about box "AboutBox": the application title and our version line.

#include <QDialog>

class QWidget;

// The version line shown under the title, e.g. "Version 0.1.0".
const char* about_version_line();

// Runs the about box modally.
void about_box(QWidget* owner);

class AboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit AboutBox(QWidget* owner);
};
