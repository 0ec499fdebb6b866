#pragma once
// The undo history of the frame's project in the workbench: the headless
// history (history/project_history.h), committed when a user action is
// over, and the project's windows rebound after a state is restored.
//
// An action is over when the event that made it has been handled, no
// mouse button is held (a drag) and no modal dialog is up (a dialog that
// marks the project while it is up gives one step when it closes): a mark
// on the hub starts a zero timer that commits then, or waits.
//
// Restoring replaces the project's records, so the windows of the old ones
// are closed first; afterwards the project's windows open again, and every
// record window that was open opens again for the record of the same name
// with its place and size. A record the restored state does not hold has no
// window any more. The tool windows (data recorder and generator) stay with
// what they hold: they are told the variables' new records by name
// (tools_rebind). While a run lasts the run holds the records: a step is
// made only when it can be made in them (points of attributes moved back,
// attributes renamed, history/in_place_step.h), with every window left open; any other
// step is greyed until the run is over.

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "history/project_history.h"
#include "model/change_hub.h"

class Frame;
struct Project;

class EditHistory : public QObject {
  public:
    EditHistory(Frame* frame, Project* project, std::size_t limit);

    // A new history at the project's current state (a project was opened
    // or made).
    void restart();
    // The project was saved.
    void saved();
    // True while undo() or redo() close and open the project's windows.
    bool restoring() const { return restoring_; }

    bool can_undo() const;
    bool can_redo() const;
    // "Rückgängig: Punkt verschieben", "&Rückgängig" when nothing is there.
    QString undo_text() const;
    QString redo_text() const;

    bool undo();
    bool redo();

    // Commits what waits, as the zero timer would.
    void commit_now();

    ProjectHistory& core() { return core_; }

  private:
    struct OpenWindow {
        bool rule_set;
        std::string name;
        QRect geometry;
        bool active;
    };
    void hear(const Change& change);
    void commit_when_idle();
    bool step(bool back);
    bool step_in_place(bool back);
    std::vector<OpenWindow> open_record_windows() const;
    void reopen(const std::vector<OpenWindow>& windows, const QRect& net);

    Frame* frame_;
    Project* project_;
    ProjectHistory core_;
    Subscription subscription_;
    bool scheduled_ = false;
    bool restoring_ = false;
};
