#include "printing/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>
#include <vector>

#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "printing/print_preferences.h"
#include "printing/print_settings.h"
#include "widgets/control_id.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_size.h"

namespace {

constexpr int kItemRole = Qt::UserRole;

// The rows of a sorted list box: by name, letters of either case alike,
// equal names in the project's order.
template <typename T>
void fill_sorted(QListWidget* list, const ObjList* items) {
    std::vector<T*> rows;
    for (T* item : objlist_items<T>(items)) {
        rows.push_back(item);
    }
    // The names are compared as decoded text, not bytes, so "Öl" and "öl" tie as well and keep
    // their order.
    std::stable_sort(rows.begin(), rows.end(), [](const T* a, const T* b) {
        return QString::fromUtf8(a->name).compare(QString::fromUtf8(b->name), Qt::CaseInsensitive) <
               0;
    });
    for (T* item : rows) {
        auto* row = new QListWidgetItem(QString::fromUtf8(item->name), list);
        // The object's address travels as an integer; collect() turns it back into the pointer.
        // The row does not own the object.
        row->setData(kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    }
}

QListWidget* make_list(int id, QWidget* parent) {
    auto* list = new QListWidget(parent);
    set_control_id(list, id);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEnabled(false);
    return list;
}

QCheckBox* make_box(int id, const char* text, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    set_control_id(box, id);
    return box;
}

// Appends the item data of the chosen rows, top to bottom; stops when
// memory runs out (the rows gathered so far stay).
void collect(const QListWidget* list, ObjList* into) {
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* row = list->item(i);
        // The append is tried only for a selected row, because && stops at the first false
        // operand; an unselected row therefore never ends the loop.
        if (row->isSelected() &&
            !objlist_append(into,
                            reinterpret_cast<void*>(row->data(kItemRole).value<quintptr>()))) {
            return;
        }
    }
}

}  // namespace

// Needs a record that is not null. Device "Laser" on port "lp0" gives "Laser an lp0".
QString printer_label(const PrintSettings* settings) {
    if (!settings->printer_ok) {
        return QStringLiteral("Kein Drucker vorhanden");
    }
    return QString::fromUtf8(settings->device) + QStringLiteral(" an ") +
           QString::fromUtf8(settings->port);
}

PrintDialog::PrintDialog(QWidget* owner, Project* project, PrintSettings* settings)
    : QDialog(owner), project_(project), settings_(settings) {
    setObjectName(QStringLiteral("PRINTDLG"));
    setWindowTitle(QStringLiteral("Drucken"));
    auto* layout = new QVBoxLayout(this);

    auto* printer_row = new QHBoxLayout;
    printer_row->addWidget(new QLabel(QStringLiteral("Drucker:"), this));
    printer_ = new QLabel(this);
    set_control_id(printer_, 201);
    printer_row->addWidget(printer_, 1);
    layout->addLayout(printer_row);

    auto* group = new QGroupBox(QStringLiteral("Drucken"), this);
    auto* parts = new QVBoxLayout(group);
    overview_ = make_box(202, "Über&sicht", group);
    variables_box_ = make_box(203, "&Variable(n)", group);
    variables_ = make_list(204, group);
    rules_box_ = make_box(205, "&Regel(n)", group);
    rule_sets_ = make_list(206, group);
    for (QWidget* w : {static_cast<QWidget*>(overview_), static_cast<QWidget*>(variables_box_),
                       static_cast<QWidget*>(variables_), static_cast<QWidget*>(rules_box_),
                       static_cast<QWidget*>(rule_sets_)}) {
        parts->addWidget(w);
    }
    // The forms the chosen rule sets are printed in.
    auto* forms = new QHBoxLayout;
    rule_text_ = make_box(210, "Regel&text", group);
    rule_table_ = make_box(211, "Regelta&belle", group);
    rule_matrix_ = make_box(212, "Regel&matrix", group);
    for (QCheckBox* box : {rule_text_, rule_table_, rule_matrix_}) {
        forms->addWidget(box);
    }
    forms->addStretch(1);
    parts->addLayout(forms);
    layout->addWidget(group);

    auto* pdf_row = new QHBoxLayout;
    pdf_box_ = make_box(208, "In PDF-&Datei:", this);
    pdf_file_ = new QLineEdit(QString::fromUtf8(settings->pdf_file), this);
    set_control_id(pdf_file_, 209);
    pdf_row->addWidget(pdf_box_);
    pdf_row->addWidget(pdf_file_, 1);
    layout->addLayout(pdf_row);

    // The paper, for the printer and the PDF file alike.
    auto* paper_row = new QHBoxLayout;
    auto* paper_label = new QLabel(QStringLiteral("&Papier:"), this);
    paper_ = new QComboBox(this);
    set_control_id(paper_, 213);
    paper_->addItem(QStringLiteral("A4"), static_cast<int>(QPageSize::A4));
    paper_->addItem(QStringLiteral("Letter"), static_cast<int>(QPageSize::Letter));
    paper_label->setBuddy(paper_);
    auto* orientation_label = new QLabel(QStringLiteral("&Ausrichtung:"), this);
    orientation_ = new QComboBox(this);
    set_control_id(orientation_, 214);
    orientation_->addItem(QStringLiteral("Hochformat"));
    orientation_->addItem(QStringLiteral("Querformat"));
    orientation_label->setBuddy(orientation_);
    paper_row->addWidget(paper_label);
    paper_row->addWidget(paper_, 1);
    paper_row->addWidget(orientation_label);
    paper_row->addWidget(orientation_, 1);
    layout->addLayout(paper_row);

    auto* setup = new QPushButton(QStringLiteral("&Einrichten..."), this);
    set_control_id(setup, 207);
    setup->setAutoDefault(false);
    QHBoxLayout* buttons = ok_cancel_row(this);
    buttons->addWidget(setup);
    layout->addLayout(buttons);

    const PrintPreferences remembered = print_preferences_read();
    rule_text_->setChecked(remembered.rule_text);
    rule_table_->setChecked(remembered.rule_table);
    rule_matrix_->setChecked(remembered.rule_matrix);
    show_paper(remembered.letter ? QPageSize::Letter : QPageSize::A4, remembered.landscape);

    print_settings_read_printer(settings_, default_printer_entry());
    printer_->setText(printer_label(settings_));
    refill_variables();
    refill_rule_sets();
    pdf_box_->setChecked(settings_->to_pdf != 0);
    pdf_file_->setEnabled(pdf_box_->isChecked());

    connect(overview_, &QCheckBox::clicked, this,
            [this](bool on) { settings_->print_overview = on ? 1 : 0; });
    connect(variables_box_, &QCheckBox::clicked, this, [this](bool on) {
        settings_->print_variables = on ? 1 : 0;
        refill_variables();
    });
    connect(rules_box_, &QCheckBox::clicked, this, [this](bool on) {
        settings_->print_rules = on ? 1 : 0;
        refill_rule_sets();
    });
    connect(pdf_box_, &QCheckBox::toggled, pdf_file_, &QLineEdit::setEnabled);
    connect(setup, &QPushButton::clicked, this, &PrintDialog::set_up_printer);
    fit_dialog(this, QSize(152, 184));
}

void PrintDialog::refill_variables() {
    // clear() deletes the old rows and their selection with them; without it each click on the box
    // would add every variable again.
    variables_->clear();
    fill_sorted<Variable>(variables_, project_ ? project_->variables : nullptr);
    variables_->setEnabled(settings_->print_variables != 0);
}

void PrintDialog::refill_rule_sets() {
    rule_sets_->clear();
    fill_sorted<RuleSet>(rule_sets_, project_ ? project_->rule_sets : nullptr);
    rule_sets_->setEnabled(settings_->print_rules != 0);
    for (QCheckBox* box : {rule_text_, rule_table_, rule_matrix_}) {
        box->setEnabled(settings_->print_rules != 0);
    }
}

void PrintDialog::set_up_printer() {
    // Into a PDF file the page still wants a size: a set-up of its own
    // when there is no printer to start from.
    if (settings_->devmode == nullptr && pdf_box_->isChecked()) {
        settings_->devmode = new (std::nothrow) QPrinter(QPrinter::HighResolution);
        if (settings_->devmode != nullptr) {
            settings_->devmode->setOutputFormat(QPrinter::PdfFormat);
        }
    }
    if (settings_->devmode == nullptr) {
        return;
    }
    // The set-up stays in the record, as the printer's own settings. Qt's
    // page set-up serves only printers of the print system; a PDF file and
    // a printer the system does not know get Qt's print dialog, whose
    // properties hold the page.
    // The set-up starts from the paper chosen here and what it sets comes
    // back into the choice.
    QPrinter* printer = settings_->devmode;
    printer->setPageSize(
        QPageSize(static_cast<QPageSize::PageSizeId>(paper_->currentData().toInt())));
    printer->setPageOrientation(orientation_->currentIndex() == 1 ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    if (printer->outputFormat() == QPrinter::NativeFormat) {
        QPageSetupDialog dialog(printer, this);
        dialog.exec();
    } else {
        QPrintDialog dialog(printer, this);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile);
        dialog.exec();
    }
    const QPageLayout chosen = printer->pageLayout();
    show_paper(chosen.pageSize().id(), chosen.orientation() == QPageLayout::Landscape);
}

void PrintDialog::show_paper(QPageSize::PageSizeId paper, bool landscape) {
    int row = paper_->findData(static_cast<int>(paper));
    if (row < 0) {
        // A size the set-up chose beyond the two offered.
        paper_->addItem(QPageSize(paper).name(), static_cast<int>(paper));
        row = paper_->count() - 1;
    }
    paper_->setCurrentIndex(row);
    orientation_->setCurrentIndex(landscape ? 1 : 0);
}

void PrintDialog::accept() {
    if (settings_->print_variables) {
        collect(variables_, settings_->variables);
        settings_->print_variables = objlist_is_empty(settings_->variables) ? 0 : 1;
    }
    if (settings_->print_rules) {
        collect(rule_sets_, settings_->rule_sets);
        settings_->print_rules = objlist_is_empty(settings_->rule_sets) ? 0 : 1;
    }
    settings_->rule_text = rule_text_->isChecked() ? 1 : 0;
    settings_->rule_table = rule_table_->isChecked() ? 1 : 0;
    settings_->rule_matrix = rule_matrix_->isChecked() ? 1 : 0;
    if (settings_->print_rules && !settings_->rule_text && !settings_->rule_table &&
        !settings_->rule_matrix) {
        // No form chosen: the rule sets show nothing.
        settings_->print_rules = 0;
    }
    const auto paper = static_cast<QPageSize::PageSizeId>(paper_->currentData().toInt());
    settings_->paper = static_cast<std::int16_t>(paper);
    settings_->landscape = orientation_->currentIndex() == 1 ? 1 : 0;
    PrintPreferences remembered = print_preferences_read();
    remembered.rule_text = rule_text_->isChecked();
    remembered.rule_table = rule_table_->isChecked();
    remembered.rule_matrix = rule_matrix_->isChecked();
    // Only the two sizes offered are remembered; another stays with its job.
    if (paper == QPageSize::A4 || paper == QPageSize::Letter) {
        remembered.letter = paper == QPageSize::Letter;
    }
    remembered.landscape = settings_->landscape != 0;
    print_preferences_write(remembered);
    settings_->to_pdf = pdf_box_->isChecked() ? 1 : 0;
    text_copy(settings_->pdf_file, sizeof settings_->pdf_file,
              pdf_file_->text().toUtf8().constData(), sizeof settings_->pdf_file);
    QDialog::accept();
}

bool print_dialog(QWidget* owner, Project* project, PrintSettings* settings) {
    if (settings == nullptr) {
        return false;
    }
    PrintDialog dialog(owner, project, settings);
    return dialog.exec() == QDialog::Accepted;
}
