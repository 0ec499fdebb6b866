#pragma once
// The rule net ("ORB:RuleNet", "Regelmengenübersicht"): the project's main
// window, an MDI child holding the canvas (rule_net_canvas.h). It brings
// the menu "ORBRuleNet", carries out the tools 40, 41 and 42 of its
// "&Zeichnen" popup (the current one checked while the window is active),
// and cannot be closed by the user: the close entry of its system menu is
// grey, it has no close button, and a close request is refused with a
// beep. The frame opens it with every new or loaded project and destroys
// it when the project goes; its handle is the project's `rule_net_window`
// meanwhile.

#include "shell/orb_window.h"

class QMdiArea;
class RuleNetCanvas;
struct Project;

class RuleNetWindow : public OrbWindow {
    Q_OBJECT
  public:
    // The rule net of `project` (not owned; it must outlive on_destroy).
    explicit RuleNetWindow(Project* project);

    // WM_COMMAND 40, 41, 42; WM_INITMENUPOPUP (check marks);
    // UM_NET_DISCARD_COPY.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam) override;
    MenuKind menu_kind() const override;
    bool handles_command(int command) const override;
    void on_destroy() override;
    // The canvas follows the activation and has the focus while active.
    void on_mdi_activate(bool active) override;
    // Room for the whole diagram with a margin, at least 60 x 20
    // characters.
    QSize sizeHint() const override;

    RuleNetCanvas* canvas() const { return canvas_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void hook_sub_window();

    Project* project_;
    RuleNetCanvas* canvas_;
    bool hooked_ = false;
};

// The registry's factory: the rule net of `project` in the MDI area, shown,
// no larger than the area.
OrbWindow* open_rule_net(QMdiArea* client, Project* project);
