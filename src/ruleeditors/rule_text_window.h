#pragma once
// The rule text of a rule set ("ORB:RuleTextClass"), an MDI child: the text
// the generator writes, made once when the window opens, in an edit field
// with a fixed-width font ("&Schriftart" changes it), and the button
// "Übernehmen", which rebuilds the rules from the edited text and places
// the new nodes in the network plan. The text holds every rule, however
// many there are. The button
// is enabled while the text differs from what was generated or last
// applied and no run is on; during a run the text is read-only.

#include <QFont>
#include <QSize>
#include <QString>
#include <cstddef>

#include "ruleeditors/rule_set_view.h"

class QByteArray;

class QMdiArea;
class QPlainTextEdit;
class QPushButton;
struct Project;
struct RuleSet;

// The rule text of `rule_set` as the window shows it (line ends "\n"), whole
// at any size. `whole` (when given) is false when the text stops early
// because a rule cannot be written (an operator without inputs).
QString rule_text_of(RuleSet* rule_set, bool* whole = nullptr);

// What the window says before applying a text made from rules it could
// not write whole.
inline constexpr const char* kRuleTextIncomplete =
    "Der Regeltext ist unvollständig, weil eine Regel nicht geschrieben werden konnte. "
    "Beim Übernehmen gehen die fehlenden Regeln verloren. Trotzdem übernehmen?";

class RuleTextWindow : public RuleSetView {
    Q_OBJECT
  public:
    RuleTextWindow(Project* project, RuleSet* rule_set);

    // WM_COMMAND 82; UM_SIM_STARTED, UM_SIM_STOPPED.
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam lparam) override;
    MenuKind menu_kind() const override;
    bool handles_command(int command) const override;
    void on_destroy() override;
    QSize sizeHint() const override;

    QPlainTextEdit* edit() const { return edit_; }
    QPushButton* apply_button() const { return apply_; }
    const QString& face() const { return face_; }
    int font_size() const { return font_size_; }

    // "Übernehmen": true when the text was understood and the rules
    // rebuilt.
    bool apply();

  protected:
    void on_mdi_activate(bool active) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void choose_font();
    void on_text_changed();
    void update_button();
    // The refusal of a text, with the line and column where the reading
    // stopped (a byte offset of `utf8`), that place selected.
    void refused_at(const QByteArray& utf8, std::size_t stop);

    RuleSet* rule_set_;
    QString face_;
    int font_flags_ = 0;
    int font_size_ = 8;
    QPlainTextEdit* edit_;
    QPushButton* apply_;
    // What the rules say: the text generated at opening or applied last.
    QString applied_;
    // False while the shown text is a generated one that misses rules.
    bool whole_ = true;
};

// The registry's factory for edit_mode 3.
OrbWindow* create_rule_text_window(QMdiArea* client, Project* project, RuleSet* rule_set);
