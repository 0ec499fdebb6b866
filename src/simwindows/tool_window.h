#pragma once
// What both simulation tool windows share: the tool lives while the
// project's windows are open, hidden in its MDI sub-window until shown;
// UM_TOOL_SHOW shows (building its contents) or hides it (dropping them),
// UM_TOOL_ISVISIBLE answers whether it is shown, UM_SIMMENU_INIT checks its
// command in the popup while it is shown. Closing the sub-window only hides
// the tool. The background is the button face.

#include "shell/orb_window.h"

class QMdiArea;

class ToolWindow : public OrbWindow {
    Q_OBJECT
  public:
    // The tool of menu command `command` (62 or 64).
    explicit ToolWindow(int command);

    // The three tool messages; every other message goes to on_tool_message.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam) final;

    bool shown() const { return shown_; }

  protected:
    virtual MsgResult on_tool_message(std::uint32_t msg, WParam wparam, LParam lparam) = 0;
    // Builds the contents; false leaves the tool hidden.
    virtual bool open_contents() = 0;
    // Drops them; false keeps the tool shown (a run is on).
    virtual bool close_contents() = 0;

    void closeEvent(QCloseEvent* event) override;

  private:
    void show_tool();
    void hide_tool();

    int command_;
    bool shown_ = false;
};

// Puts a new tool window into the MDI area, titled, its sub-window hidden.
OrbWindow* place_tool(QMdiArea* client, ToolWindow* window, const QString& title);
