#include "ruleeditors/rule_matrix_window.h"

#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

#include "engine/operators.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "ruleeditors/activity_marks.h"
#include "ruleeditors/operator_glyph.h"
#include "ruleeditors/weight_dialog.h"
#include "shell/commands.h"
#include "shell/mdi.h"
#include "shell/menus.h"
#include "shell/shell_state.h"
#include "shell/window_kinds.h"
#include "surface/rule_activity.h"
#include "widgets/control_id.h"
#include "widgets/drawing_tools.h"
#include "widgets/member_palette.h"
#include "widgets/sunken_frame.h"

namespace {

// Selector i gets id 104 + i, so the third has 106. The selectors' ids are open-ended and must
// stay above the fixed ones.
constexpr int kColComboId = 100;
constexpr int kRowComboId = 101;
constexpr int kOutComboId = 102;
constexpr int kOutListId = 103;
constexpr int kFirstSelectorId = 104;
constexpr int kVariableRole = Qt::UserRole;

// A plain range test, so each command numbered between the two ends counts as a tool.
bool is_tool(int command) {
    return command >= CMD_DRAW_AND && command <= CMD_DRAW_WEIGHTING;
}

// The items hold Variable pointers as void*, and the cast back must match the cast made in
// fill_variable_combo. Index -1, a list without a current item, gives null.
Variable* variable_of_item(const QComboBox* combo, int index) {
    return index < 0 ? nullptr
                     : static_cast<Variable*>(combo->itemData(index, kVariableRole).value<void*>());
}

}  // namespace

RuleMatrixWindow::RuleMatrixWindow(RuleSet* rule_set)
    : rule_set_(rule_set), matrix_(std::make_unique<RuleMatrix>(rule_set)) {
    if (!matrix_->valid()) {
        return;
    }
    setMouseTracking(true);
    dialogs.weight = [this](FuzzyOp* op) { return weight_dialog(this, op); };
    dialogs.gamma = [this](FuzzyOp* op) { return gamma_dialog(this, op); };

    col_combo_ = new QComboBox(this);
    set_control_id(col_combo_, kColComboId);
    row_combo_ = new QComboBox(this);
    set_control_id(row_combo_, kRowComboId);
    out_combo_ = new QComboBox(this);
    set_control_id(out_combo_, kOutComboId);
    out_list_ = new QListWidget(this);
    set_control_id(out_list_, kOutListId);
    out_list_->setItemDelegate(new MemberItemDelegate(out_list_));
    out_list_->setUniformItemSizes(true);
    out_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    out_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    out_list_->setFrameStyle(QFrame::Box | QFrame::Plain);

    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {hbar_, vbar_}) {
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            place_children();
            update();
        });
    }

    filling_ = true;
    fill_variable_combo(col_combo_, rule_set->inputs, nullptr);
    fill_variable_combo(row_combo_, rule_set->inputs, nullptr);
    if (row_combo_->count() >= 2) {
        row_combo_->setCurrentIndex(1);
    }
    fill_variable_combo(out_combo_, rule_set->outputs, nullptr);
    matrix_->set_axes(combo_variable(col_combo_), combo_variable(row_combo_));
    fill_out_list(nullptr);
    build_selectors();
    apply_axis_rule();
    filling_ = false;

    // The user's choices; the lists' own changes while they are filled
    // are none.
    const auto on_choice = [this](auto* control, auto signal, void (RuleMatrixWindow::*act)()) {
        connect(control, signal, this, [this, act] {
            if (!filling_) {
                (this->*act)();
            }
        });
    };
    on_choice(col_combo_, &QComboBox::currentIndexChanged, &RuleMatrixWindow::on_axis_changed);
    on_choice(row_combo_, &QComboBox::currentIndexChanged, &RuleMatrixWindow::on_axis_changed);
    on_choice(out_combo_, &QComboBox::currentIndexChanged,
              &RuleMatrixWindow::on_output_variable_changed);
    on_choice(out_list_, &QListWidget::itemSelectionChanged, &RuleMatrixWindow::on_output_changed);

    matrix_->recompute();
    relayout();
    place_children();
    set_tool(CMD_DRAW_AND);
    setWindowTitle(ruleset_window_title(rule_set));
}

RuleMatrixWindow::~RuleMatrixWindow() = default;

MenuKind RuleMatrixWindow::menu_kind() const {
    return MenuKind::RuleMat;
}

bool RuleMatrixWindow::handles_command(int command) const {
    return is_tool(command);
}

QSize RuleMatrixWindow::sizeHint() const {
    return layout_.client;
}

QComboBox* RuleMatrixWindow::selector(int i) const {
    return i >= 0 && i < static_cast<int>(selectors_.size()) ? selectors_[i] : nullptr;
}

// Cuts the window loose from the model while its widgets still exist. The null rule_set_ left at
// the end makes later paint events and mouse presses skip the matrix.
void RuleMatrixWindow::on_destroy() {
    if (!col_combo_) {
        return;
    }
    check_tool(false);
    // The field is reset only if it still names this window, so the entry of another window is
    // left alone.
    if (rule_set_ && rule_set_->window == handle()) {
        rule_set_->window = nullptr;
    }
    // The lists point into the model, which may go before the widgets do.
    filling_ = true;
    // Clearing a list changes its current index and so emits signals. filling_ stays set from here
    // on, which keeps the handlers from reaching the model.
    for (QComboBox* s : selectors_) {
        s->clear();
    }
    col_combo_->clear();
    row_combo_->clear();
    out_combo_->clear();
    out_list_->clear();
    matrix_->clear_cells();
    rule_set_ = nullptr;
}

Variable* RuleMatrixWindow::combo_variable(const QComboBox* combo) const {
    return variable_of_item(combo, combo->currentIndex());
}

// Fills a variable list keeping `keep` selected while it is listed; else
// the item at the place it had (the neighbour of a variable gone), or none.
void RuleMatrixWindow::fill_variable_combo(QComboBox* combo, const ObjList* variables,
                                           Variable* keep) {
    // The index must be read before clear(), which resets it to -1. With A, B, C and C selected,
    // it is 2; if C is leaving, only A and B are listed and the clamp gives 1, so B is selected.
    // If B was selected and leaves, index 1 now names C. An empty combo starts from -1, which
    // clamps to 0, the first item.
    const int old_index = combo->currentIndex();
    combo->clear();
    int keep_index = -1;
    for (Variable* v : objlist_items<Variable>(variables)) {
        // During a deletion notice the variable is still in the model's list. Skipping it keeps a
        // pointer that is about to dangle out of the item data.
        if (v == leaving_variable_) {
            continue;
        }
        if (v == keep) {
            keep_index = combo->count();
        }
        combo->addItem(QString::fromUtf8(v->name), QVariant::fromValue(static_cast<void*>(v)));
    }
    if (keep_index < 0 && combo->count() > 0) {
        keep_index = std::clamp(old_index, 0, combo->count() - 1);
    }
    combo->setCurrentIndex(keep_index);
}

// Lists the members of the selected output variable and makes one of them the matrix's output:
// `keep` if it is listed, else the first. With no variable or no members the row is -1 and the
// output becomes null.
void RuleMatrixWindow::fill_out_list(Member* keep) {
    out_list_->clear();
    Variable* v = combo_variable(out_combo_);
    int keep_row = -1;
    for (Member* m : objlist_items<Member>(v ? v->members : nullptr)) {
        if (m == leaving_member_) {
            continue;
        }
        if (m == keep) {
            keep_row = out_list_->count();
        }
        auto* item = new QListWidgetItem;
        item->setData(kMemberRole, QVariant::fromValue(static_cast<void*>(m)));
        out_list_->addItem(item);
    }
    if (keep_row < 0 && out_list_->count() > 0) {
        keep_row = 0;
    }
    out_list_->setCurrentRow(keep_row, QItemSelectionModel::ClearAndSelect);
    // The output is set directly because the callers have filling_ set, so the selection signal
    // does not do it.
    matrix_->set_output(keep_row < 0 ? nullptr : member_of(out_list_->model()->index(keep_row, 0)));
}

// Item 0 is the matrix's "don't care" member and the variable's members follow, so a stored choice
// that is second among them gets index 2. If the member before it is leaving, the index is 1. A
// choice that is not found, or is leaving itself, falls back to item 0. Callers must have filling_
// set.
void RuleMatrixWindow::fill_selector(int i) {
    QComboBox* combo = selectors_[i];
    const MatrixSelector& s = matrix_->selectors()[i];
    combo->clear();
    const auto add = [combo](Member* m) {
        combo->addItem(QString::fromUtf8(m->name));
        combo->setItemData(combo->count() - 1, QVariant::fromValue(static_cast<void*>(m)),
                           kMemberRole);
    };
    add(matrix_->dont_care());
    int chosen = 0;
    for (Member* m : objlist_items<Member>(s.variable->members)) {
        if (m == leaving_member_) {
            continue;
        }
        if (m == s.choice) {
            chosen = combo->count();
        }
        add(m);
    }
    combo->setCurrentIndex(chosen);
}

// Fits the number of combos to the matrix's selectors, then refills each one. Combos are added and
// removed only at the end, so the index i captured by a combo's handler stays its position in
// selectors_.
void RuleMatrixWindow::build_selectors() {
    const auto& entries = matrix_->selectors();
    while (selectors_.size() > entries.size()) {
        selectors_.back()->deleteLater();
        // deleteLater waits for the event loop, so the combo is hidden at once to keep it from
        // showing in the meantime.
        selectors_.back()->hide();
        selectors_.pop_back();
    }
    while (selectors_.size() < entries.size()) {
        auto* combo = new QComboBox(this);
        const int i = static_cast<int>(selectors_.size());
        set_control_id(combo, kFirstSelectorId + i);
        combo->setItemDelegate(new MemberItemDelegate(combo));
        connect(combo, &QComboBox::currentIndexChanged, this, [this, i] {
            if (!filling_) {
                on_selector_changed(i);
            }
        });
        combo->show();
        selectors_.push_back(combo);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        fill_selector(static_cast<int>(i));
    }
}

// The axis variables' selectors show nothing and take no choice; the
// others show theirs.
void RuleMatrixWindow::apply_axis_rule() {
    // The old value is restored at the end because refresh calls this while it is still filling,
    // whereas on_axis_changed calls it with the flag clear.
    const bool was_filling = filling_;
    filling_ = true;
    const auto& entries = matrix_->selectors();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool axis = entries[i].variable == matrix_->col_variable() ||
                          entries[i].variable == matrix_->row_variable();
        selectors_[i]->setEnabled(!axis);
        if (axis) {
            // Only the display is emptied. The handler is held off by filling_, so the choice kept
            // in the matrix survives.
            selectors_[i]->setCurrentIndex(-1);
        } else if (selectors_[i]->currentIndex() < 0) {
            fill_selector(static_cast<int>(i));
        }
    }
    filling_ = was_filling;
}

// The lists are as high as the style makes them, which may be more than the
// heading rows leave them.
void RuleMatrixWindow::relayout() {
    layout_ = matrix_layout(matrix_->size(), static_cast<int>(selectors_.size()), char_width,
                            char_height, col_combo_->sizeHint().height());
}

QPoint RuleMatrixWindow::origin() const {
    return QPoint(hbar_ && hbar_->isVisible() ? -hbar_->value() : 0,
                  vbar_ && vbar_->isVisible() ? -vbar_->value() : 0);
}

void RuleMatrixWindow::update_bars() {
    if (!hbar_) {
        return;
    }
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize need = layout_.client;
    // One bar can make the other necessary.
    bool h = width() < need.width();
    bool v = height() < need.height();
    h = h || (v && width() - extent < need.width());
    v = v || (h && height() - extent < need.height());
    const int w = width() - (v ? extent : 0);
    const int hh = height() - (h ? extent : 0);
    hbar_->setGeometry(0, hh, w, extent);
    vbar_->setGeometry(w, 0, extent, hh);
    const auto set = [](QScrollBar* bar, bool shown, int page, int whole, int line) {
        bar->setRange(0, shown ? std::max(0, whole - page) : 0);
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(line);
        bar->setVisible(shown);
        bar->raise();
    };
    set(hbar_, h, w, need.width(), 2 * char_width);
    set(vbar_, v, hh, need.height(), char_height);
    place_children();
}

void RuleMatrixWindow::resizeEvent(QResizeEvent* event) {
    RuleSetView::resizeEvent(event);
    update_bars();
}

void RuleMatrixWindow::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar =
        (event->modifiers() & Qt::ShiftModifier) || !vbar_->isVisible() ? hbar_ : vbar_;
    if (!bar->isVisible()) {
        RuleSetView::wheelEvent(event);
        return;
    }
    QPoint delta = event->angleDelta();
    const int steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
    bar->setValue(bar->value() - steps * 3 * bar->singleStep());
    event->accept();
}

void RuleMatrixWindow::place_children() {
    const int combo_h = col_combo_->sizeHint().height();
    const QPoint o = origin();
    const auto place = [combo_h, o](QWidget* w, const QRect& r) {
        w->setGeometry(r.left() + o.x(), r.top() + o.y(), r.width(), combo_h);
    };
    place(col_combo_, layout_.col_combo);
    place(row_combo_, layout_.row_combo);
    place(out_combo_, layout_.out_combo);
    out_list_->setGeometry(shown(layout_.out_list));
    for (std::size_t i = 0; i < selectors_.size() && i < layout_.selectors.size(); ++i) {
        place(selectors_[i], layout_.selectors[i]);
    }
}

void RuleMatrixWindow::refresh(const Variable* leaving, const Member* leaving_member) {
    leaving_variable_ = leaving;
    leaving_member_ = leaving_member;
    filling_ = true;
    matrix_->sync(leaving, leaving_member);
    Member* output = matrix_->output();
    fill_variable_combo(col_combo_, rule_set_->inputs, matrix_->col_variable());
    fill_variable_combo(row_combo_, rule_set_->inputs, matrix_->row_variable());
    fill_variable_combo(out_combo_, rule_set_->outputs, output ? output->variable : nullptr);
    matrix_->set_axes(combo_variable(col_combo_), combo_variable(row_combo_));
    fill_out_list(output);
    const std::size_t shown_selectors = selectors_.size();
    build_selectors();
    apply_axis_rule();
    filling_ = false;
    leaving_variable_ = nullptr;
    leaving_member_ = nullptr;

    const int n = matrix_->size();
    matrix_->recompute();
    if (matrix_->size() != n || selectors_.size() != shown_selectors) {
        relayout();
        update_bars();
        // The window grows with its matrix.
        resize_frame(layout_.client);
    }
    if (leaving || leaving_member) {
        // Their nodes go next; the notification after the deletion looks
        // again.
        matrix_->clear_cells();
    }
    update();
}

void RuleMatrixWindow::repaint_cells(const std::vector<CellIndex>& cells) {
    for (const CellIndex& c : cells) {
        update(shown(matrix_cell_rect(layout_, c.row, c.col)));
    }
}

void RuleMatrixWindow::on_axis_changed() {
    matrix_->set_axes(combo_variable(col_combo_), combo_variable(row_combo_));
    apply_axis_rule();
    matrix_->rebuild_fixed();
    matrix_->assign_axes();
    matrix_->find_rules();
    update(shown(layout_.col_head_area));
    update(shown(layout_.row_head_area));
    update(shown(layout_.cell_area));
}

// Filling the list selects its first member with the signals held off, so on_output_changed is
// called once by hand when the flag is clear again.
void RuleMatrixWindow::on_output_variable_changed() {
    filling_ = true;
    fill_out_list(nullptr);
    filling_ = false;
    on_output_changed();
}

// An empty selection sets a null output. Only the cells reported by find_rules are redrawn, since
// the headers do not depend on the output.
void RuleMatrixWindow::on_output_changed() {
    const QList<QListWidgetItem*> items = out_list_->selectedItems();
    matrix_->set_output(items.isEmpty() ? nullptr
                                        : member_of(out_list_->indexFromItem(items.front())));
    matrix_->assign_output();
    repaint_cells(matrix_->find_rules());
}

void RuleMatrixWindow::on_selector_changed(int i) {
    QComboBox* combo = selectors_[i];
    const int index = combo->currentIndex();
    // Null stands for no current item, which differs from item 0, the "don't care" member.
    Member* choice = index < 0
                         ? nullptr
                         : static_cast<Member*>(combo->itemData(index, kMemberRole).value<void*>());
    matrix_->set_choice(i, choice);
    matrix_->rebuild_fixed();
    repaint_cells(matrix_->find_rules());
}

// Deletion notices come while the object still exists, so its pointer can be used to leave it out.
// The notices after a change carry nothing that is used here and lead to a full refresh.
MsgResult RuleMatrixWindow::on_message(std::uint32_t msg, WParam wparam, LParam lparam) {
    switch (msg) {
        case WM_COMMAND:
            if (is_tool(static_cast<int>(wparam))) {
                set_tool(static_cast<int>(wparam));
            }
            return 0;
        case UM_MEMBER_DELETING:
            refresh(nullptr, from_lparam<Member>(lparam));
            return 0;
        case UM_VARIABLE_DELETING:
            refresh(from_lparam<Variable>(lparam), nullptr);
            return 0;
        case UM_VARIABLE_CHANGING:
            // Connections are about to change: no node may be trusted until
            // the change is done.
            matrix_->clear_cells();
            update();
            return 0;
        case UM_MEMBERS_CHANGED:
        case UM_MEMBER_ADDED:
        case UM_MEMBER_EDITED:
        case UM_MEMBERS_REORDERED:
        case UM_VARIABLE_CHANGED:
        case UM_VARIABLE_DELETED:
        case UM_VARIABLE_EDITED:
            refresh();
            return 0;
        default:
            return 0;
    }
}

void RuleMatrixWindow::set_tool(int tool) {
    const QMdiSubWindow* sub = mdi_frame();
    const bool active = sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    check_tool(false);
    tool_ = tool;
    if (active) {
        check_tool(true);
    }
    if (layout_.area.contains(mapFromGlobal(QCursor::pos()) - origin())) {
        setCursor(tool_cursor(tool_));
    }
}

// The check mark of the tool's item in "&Zeichnen" while this window is the
// active one (the item's action is shared with the network plan's menu).
void RuleMatrixWindow::check_tool(bool checked) {
    check_tool_item(MenuKind::RuleMat, tool_, checked);
}

void RuleMatrixWindow::on_mdi_activate(bool active) {
    check_tool(active);
}

void RuleMatrixWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint() - origin();
    if (!rule_set_ || !layout_.area.contains(pos)) {
        RuleSetView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        send_message(handle(), WM_COMMAND, static_cast<WParam>(matrix_next_tool(tool_)), 0);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const std::optional<CellIndex> cell = matrix_cell_at(layout_, pos);
    if (!cell) {
        return;
    }
    switch (matrix_->click(cell->row, cell->col, tool_, dialogs)) {
        case CellClick::Beep:
            message_beep();
            break;
        case CellClick::Locked:
            error_box(handle(), kErrRulesInUse);
            break;
        case CellClick::Changed:
            announce_rules(rule_set_);
            break;
        case CellClick::Nothing:
            break;
    }
    update(shown(layout_.cell_area));
}

void RuleMatrixWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint() - origin();
    if (layout_.area.contains(pos)) {
        setCursor(tool_cursor(tool_));
    } else {
        unsetCursor();
    }
    // The grade of a shaded cell's rule as a number.
    QString tip;
    const std::optional<CellIndex> at = matrix_cell_at(layout_, pos);
    const MatrixCell* cell = at && rule_set_ ? &matrix_->cell(at->row, at->col) : nullptr;
    if (cell && cell->op) {
        if (const QuietResult* activity = this->activity()) {
            tip = QStringLiteral("Grad: ") + activity_text(rule_firing(*activity, cell->op));
        }
    }
    setToolTip(tip);
    RuleSetView::mouseMoveEvent(event);
}

void RuleMatrixWindow::paintEvent(QPaintEvent*) {
    if (!rule_set_) {
        return;
    }
    QPainter p(this);
    p.setBackgroundMode(Qt::TransparentMode);
    draw_sunken_frame(p, col_combo_->geometry(), 2);
    draw_sunken_frame(p, row_combo_->geometry(), 2);
    draw_sunken_frame(p, out_combo_->geometry(), 2);
    draw_sunken_frame(p, out_list_->geometry(), 2);
    const auto& entries = matrix_->selectors();
    for (std::size_t i = 0; i < selectors_.size() && i < entries.size(); ++i) {
        const QRect r = selectors_[i]->geometry();
        draw_sunken_frame(p, r, 2);
        const QRect label(r.left(), r.top() - char_height - 4, r.width(), char_height);
        draw_sunken_frame(p, label, 1);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(label.adjusted(char_width / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(entries[i].variable->name));
    }
    p.translate(origin());
    paint_headers(p);
    paint_grid(p);
    const int n = matrix_->size();
    const QuietResult* activity = this->activity();
    const std::vector<Grade> grades =
        activity ? matrix_cell_grades(*matrix_, *activity) : std::vector<Grade>();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            paint_cell(p, i, j, grades.empty() ? 0 : grades[static_cast<std::size_t>(i * n + j)]);
        }
    }
}

void RuleMatrixWindow::activity_changed() {
    update(shown(layout_.cell_area));
}

void RuleMatrixWindow::paint_headers(QPainter& p) {
    const QPen text_pen(palette().color(QPalette::WindowText));
    int k = 0;
    const Variable* col = matrix_->col_variable();
    for (const Member* m : objlist_items<Member>(col ? col->members : nullptr)) {
        // The matrix size bounds the headers too, so a variable with more members than that shows
        // no name without a cell.
        if (k >= matrix_->size()) {
            break;
        }
        const QRect box = matrix_col_header_rect(layout_, k);
        const int x = matrix_cell_rect(layout_, 0, k).center().x();
        p.setPen(text_pen);
        // From the name down to its column, past the names below it.
        p.drawLine(box.left(), box.bottom(), x, box.bottom());
        p.drawLine(x, box.bottom(), x, layout_.cell_area.top() - 1);
        p.drawText(box.adjusted(char_width / 2, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromUtf8(m->name));
        ++k;
    }
    int i = 0;
    const Variable* row = matrix_->row_variable();
    for (const Member* m : objlist_items<Member>(row ? row->members : nullptr)) {
        if (i >= matrix_->size()) {
            break;
        }
        const QRect box = matrix_row_header_rect(layout_, i);
        p.setPen(text_pen);
        p.drawText(box.adjusted(char_width, 0, -char_width, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromUtf8(m->name));
        p.drawLine(box.left(), box.bottom(), layout_.cell_area.left() - 1, box.bottom());
        ++i;
    }
}

// The lines between the cells, white, shadow and black side by side, for a
// raised look.
void RuleMatrixWindow::paint_grid(QPainter& p) {
    const int n = matrix_->size();
    const QRect& c = layout_.cell_area;
    const QColor colours[3] = {Qt::white, palette().color(QPalette::Dark), Qt::black};
    for (int pass = 0; pass < 3; ++pass) {
        p.setPen(colours[pass]);
        // The three passes are shifted by -1, 0 and 1 pixels. With the area's left edge at 100 and
        // characters 8 wide, line j = 2 lies at 100 + 4 * 2 * 8 = 164, so white is at 163, shadow
        // at 164 and black at 165. Cells are four characters wide and two high, and n cells need n
        // + 1 lines.
        const int off = pass - 1;
        for (int j = 0; j <= n; ++j) {
            const int x = c.left() + 4 * j * char_width + off;
            p.drawLine(x, c.top(), x, c.top() + 2 * n * char_height);
        }
        for (int i = 0; i <= n; ++i) {
            const int y = c.top() + 2 * i * char_height + off;
            p.drawLine(c.left(), y, c.left() + 4 * n * char_width, y);
        }
    }
}

void RuleMatrixWindow::paint_cell(QPainter& p, int i, int j, Grade grade) {
    const MatrixCell& cell = matrix_->cell(i, j);
    const QRect r = matrix_cell_rect(layout_, i, j);
    const int level = matrix_fill_level(cell.op != nullptr, cell.weight != nullptr,
                                        cell.weight ? cell.weight->param : 1.0);
    QImage pattern(8, 8, QImage::Format_RGB32);
    const QRgb face = palette().color(QPalette::Button).rgb();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            pattern.setPixel(x, y, matrix_pattern_white(x, y, level) ? qRgb(255, 255, 255) : face);
        }
    }
    p.fillRect(r, QBrush(pattern));
    if (grade > 0) {
        // Over the weight's pattern, under the sign.
        p.fillRect(r, activity_fill(grade, engine_full_scale()));
    }
    if (cell.op) {
        p.setPen(Qt::black);
        paint_operator_glyph(p, r, cell.op->op_type, cell.op->param, char_height);
    }
}

OrbWindow* create_rule_matrix_window(QMdiArea* client, Project* project, RuleSet* rule_set) {
    if (!client || !rule_set) {
        return nullptr;
    }
    auto* window = new RuleMatrixWindow(rule_set);
    if (!window->model().valid()) {
        delete window;
        return nullptr;
    }
    return show_rule_set_view(client, project, window);
}
