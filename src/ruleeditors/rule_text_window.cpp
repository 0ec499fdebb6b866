#include "ruleeditors/rule_text_window.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <string>
#include <string_view>

#include "layout/placement.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "ruleeditors/plan_geometry.h"
#include "ruletext/ruletext_apply.h"
#include "ruletext/ruletext_generate.h"
#include "ruletext/ruletext_place.h"
#include "shell/commands.h"
#include "shell/font_dialog.h"
#include "shell/menus.h"
#include "shell/shell_state.h"
#include "shell/window_kinds.h"
#include "widgets/control_id.h"
#include "widgets/font_service.h"
#include "widgets/sunken_frame.h"

namespace {

constexpr int kEditId = 100;
constexpr int kApplyId = 101;

// The face a new window starts with: the screen's fixed-width font, by the
// name of the face it resolves to (the font dialog lists real faces).
QString fixed_face() {
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

QFont text_font(const QString& face, int points, int flags) {
    QFont font = font_create(face, points, flags);
    // The hint and the fixed pitch steer Qt to another typewriter face when the named one is not
    // available.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

QString rule_text_of(RuleSet* rule_set, bool* whole) {
    std::string text;
    // A partial text is shown as it came; the caller hears that it is one.
    const bool made = ruletext_generate_text(rule_set, &text);
    if (whole) {
        *whole = made || rule_set == nullptr;
    }
    return QString::fromStdString(text);
}

RuleTextWindow::RuleTextWindow(Project* project, RuleSet* rule_set)
    : rule_set_(rule_set), face_(fixed_face()) {
    set_project(project);
    edit_ = new QPlainTextEdit(this);
    set_control_id(edit_, kEditId);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setFont(text_font(face_, font_size_, font_flags_));
    applied_ = rule_text_of(rule_set, &whole_);
    edit_->setPlainText(applied_);
    edit_->setReadOnly(running());
    connect(edit_, &QPlainTextEdit::textChanged, this, &RuleTextWindow::on_text_changed);

    apply_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    set_control_id(apply_, kApplyId);
    apply_->setDefault(true);
    apply_->setEnabled(false);
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    setWindowTitle(ruleset_window_title(rule_set));
}

MenuKind RuleTextWindow::menu_kind() const {
    return MenuKind::RuleText;
}

bool RuleTextWindow::handles_command(int command) const {
    return command == CMD_FONT;
}

void RuleTextWindow::on_destroy() {
    // Leaves the entry alone if the rule set already names another window.
    if (rule_set_ && rule_set_->window == handle()) {
        rule_set_->window = nullptr;
    }
    rule_set_ = nullptr;
}

QSize RuleTextWindow::sizeHint() const {
    return QSize(60 * char_width, 20 * char_height);
}

MsgResult RuleTextWindow::on_message(std::uint32_t msg, WParam wparam, LParam) {
    switch (msg) {
        case WM_COMMAND:
            if (static_cast<int>(wparam) == CMD_FONT) {
                choose_font();
            }
            return 0;
        case UM_SIM_STARTED:
            edit_->setReadOnly(true);
            update_button();
            return 0;
        case UM_SIM_STOPPED:
            edit_->setReadOnly(false);
            update_button();
            return 0;
        default:
            return 0;
    }
}

// Activated, the text has the focus, unless the rules may not change.
void RuleTextWindow::on_mdi_activate(bool active) {
    if (active && rule_set_ && !(effective_locks(rule_set_) & RS_LOCK_RULES)) {
        edit_->setFocus();
    }
}

void RuleTextWindow::resizeEvent(QResizeEvent* event) {
    RuleSetView::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int cw = char_width;
    const int ch = char_height;
    // With a character height of 16, 3 * ch / 4 is 12: the field runs from y = 16 to h - 60, the
    // button from h - 44 to h - 16. That leaves one character height between them and one below
    // the button.
    edit_->setGeometry(2 * cw, ch, w - 4 * cw, h - 3 * ch / 4 - 4 * ch);
    apply_->setGeometry(w - 15 * cw, h - 3 * ch / 4 - 2 * ch, 14 * cw, 3 * ch / 4 + ch);
}

void RuleTextWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw_sunken_frame(p, edit_->geometry(), 2);
    draw_sunken_frame(p, apply_->geometry(), 2);
}

void RuleTextWindow::choose_font() {
    int type = font_flags_;
    font_dialog(this, face_, font_size_, type);
    font_flags_ = type;
    // Made again from the values, changed or not.
    edit_->setFont(text_font(face_, font_size_, font_flags_));
}

void RuleTextWindow::on_text_changed() {
    update_button();
}

void RuleTextWindow::update_button() {
    apply_->setEnabled(!running() && rule_set_ && edit_->toPlainText() != applied_);
}

bool RuleTextWindow::apply() {
    if (!rule_set_ || running()) {
        return false;
    }
    if (!whole_ && message_box(handle(), kRuleTextIncomplete, kAppTitle,
                               MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
    }
    const QString text = edit_->toPlainText();
    const QByteArray utf8 = text.toUtf8();
    std::size_t stop = std::string::npos;
    if (!ruletext_apply(rule_set_, utf8.constData(), &stop)) {
        // A failed build may have changed the rules nonetheless.
        project_touch();
        refused_at(utf8, stop);
        return false;
    }
    applied_ = text;
    whole_ = true;
    // The new operators start at the plan's corner; they get their places
    // as "Plazieren" gives them.
    plan_size_nodes(rule_set_, char_width, char_height);
    place_nodes(rule_set_, char_width, char_height);
    rules_changed(rule_set_);
    update_button();
    return true;
}

void RuleTextWindow::refused_at(const QByteArray& utf8, std::size_t stop) {
    const RuleTextPlace place =
        ruletext_place(std::string_view(utf8.constData(), utf8.size()), stop);
    QString text = QString::fromUtf8(kRuleTextRefused);
    if (place.line > 0) {
        // The place is selected, so the user sees what was not understood.
        QTextCursor cursor = edit_->textCursor();
        cursor.setPosition(
            static_cast<int>(QString::fromUtf8(utf8.left(static_cast<qsizetype>(stop))).size()));
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        if (!cursor.hasSelection()) {
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        }
        edit_->setTextCursor(cursor);
        edit_->setFocus();
        text += QStringLiteral("\nZeile %1, Spalte %2").arg(place.line).arg(place.character);
    }
    message_box(handle(), text.toStdString(), kAppTitle, MB_OK | MB_ICONSTOP);
}

OrbWindow* create_rule_text_window(QMdiArea* client, Project* project, RuleSet* rule_set) {
    if (!client || !rule_set) {
        return nullptr;
    }
    return show_rule_set_view(client, project, new RuleTextWindow(project, rule_set));
}
