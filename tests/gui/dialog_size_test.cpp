// Every dialog is as large as its content and its caption need (the caption
// in the title bar's font, which is often larger and bolder than the
// dialog's), and at least its size in dialog units where it has one, but no
// larger than the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "dialog_script.h"
#include "model/ruleset.h"
#include "platform/message_box.h"
#include "printing/print_dialog.h"
#include "printing/print_settings.h"
#include "ruleeditors/ruleset_dialog.h"
#include "ruleeditors/weight_dialog.h"
#include "shell/about_box.h"
#include "shell/data_source_dialog.h"
#include "shell/dll_registry_dialog.h"
#include "shell/exchange_commands.h"
#include "shell/file_dialog.h"
#include "shell/font_dialog.h"
#include "shell/project_dialog.h"
#include "shell/qt_platform.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"
#include "vareditor/defuzzy_dialog.h"
#include "vareditor/member_dialog.h"
#include "vareditor/points_dialog.h"
#include "vareditor/variable_dialog.h"
#include "widgets/dialog_size.h"
#include "widgets/font_service.h"

namespace {

// A modal dialog that only runs inside `run`: shown, then taken out of the
// event loop's hands (`run` returns once it is rejected).
std::unique_ptr<QDialog> caught(const std::function<void()>& run) {
    QDialog* shown = nullptr;
    QSize size;
    QString title;
    int minimum_width = 0;
    QSize hint;
    {
        DialogScript script;
        script.then([&](QDialog* d) {
            shown = d;
            size = d->size();
            title = d->windowTitle();
            minimum_width = d->minimumWidth();
            hint = d->sizeHint();
            d->reject();
        });
        run();
    }
    // A stand-in with what the dialog had while it was up.
    auto copy = std::make_unique<QDialog>();
    copy->setWindowTitle(title);
    copy->setMinimumWidth(minimum_width);
    copy->resize(size);
    EXPECT_NE(shown, nullptr);
    return copy;
}

TEST(DialogSize, EveryDialogShowsItsContentAndCaption) {
    RecordingPlatform platform;
    QTemporaryDir tmp;
    const QString deep = tmp.filePath(QString(60, 'd') + "/" + QString(60, 'e') + "/" +
                                      QString(60, 'f') + "/" + QString(60, 'g'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QList<FontFace> faces = {{"Courier", FONT_TYPE_RASTER, {8, 10}},
                                   {"Sans", FONT_TYPE_TRUETYPE, {}}};
    // Title bars drawn larger and bolder than the dialogs' text: every
    // caption must still fit.
    const QFont title_font_before = QApplication::font("QMdiSubWindowTitleBar");
    QFont title_font = QApplication::font();
    title_font.setPointSizeF(title_font.pointSizeF() * 1.6);
    title_font.setBold(true);
    QApplication::setFont(title_font, "QMdiSubWindowTitleBar");

    Project* project = project_create();
    ASSERT_TRUE(project_new(project, "", "", ""));
    Variable* variable = builder::variable(project, "Temperatur", {"kalt"});
    RuleSet* rule_set = builder::rule_set(project, "Regeln");
    FuzzyOp* weight = ruleset_add_operator(rule_set, OP_WEIGHT, 0.5);
    FuzzyOp* gamma = ruleset_add_operator(rule_set, OP_GAMMA, 0.5);
    PrintSettings* print = print_settings_create();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        QSize units;  // invalid: none
    };
    const Case cases[] = {
        {"about", [] { return std::make_unique<AboutBox>(nullptr); }, QSize()},
        {"new project", [] { return std::make_unique<ProjectDialog>(nullptr, nullptr, true); },
         QSize()},
        {"open",
         [&] { return std::make_unique<FileDialog>(nullptr, FILEDLG_OPEN, "", tmp.path()); },
         QSize()},
        {"save as",
         [&] { return std::make_unique<FileDialog>(nullptr, FILEDLG_SAVEAS, "X", tmp.path()); },
         QSize()},
        {"C source",
         [&] { return std::make_unique<FileDialog>(nullptr, FILEDLG_CSOURCE, "X", tmp.path()); },
         QSize()},
        {"open in a deep directory",
         [&] { return std::make_unique<FileDialog>(nullptr, FILEDLG_OPEN, "", deep); }, QSize()},
        {"font", [&] { return std::make_unique<FontDialog>(nullptr, "Courier", 10, 0, faces); },
         QSize(212, 100)},
        {"variable",
         [&] {
             return std::make_unique<VariableDialog>(nullptr, nullptr, variable,
                                                     VariableDialogMode::Edit);
         },
         QSize(201, 132)},
        {"attribute",
         [&] {
             return std::make_unique<MemberDialog>(nullptr, nullptr,
                                                   builder::member_at(variable, 0));
         },
         QSize(122, 42)},
        {"defuzzification", [&] { return std::make_unique<DefuzzyDialog>(nullptr, variable); },
         QSize(187, 64)},
        {"new variable",
         [&] {
             return std::make_unique<VariableDialog>(nullptr, project, variable,
                                                     VariableDialogMode::New);
         },
         QSize(201, 132)},
        {"copy variable",
         [&] {
             return std::make_unique<VariableDialog>(nullptr, project, variable,
                                                     VariableDialogMode::Copy);
         },
         QSize(201, 132)},
        {"new attribute",
         [&] { return std::make_unique<MemberDialog>(nullptr, variable, nullptr); },
         QSize(122, 42)},
        {"points",
         [&] { return std::make_unique<PointsDialog>(nullptr, builder::member_at(variable, 0)); },
         QSize()},
        {"new rule set",
         [&] {
             return std::make_unique<RuleSetDialog>(nullptr, rule_set,
                                                    QStringLiteral("Neue Regelmenge"));
         },
         QSize()},
        {"weight", [&] { return caught([&] { weight_dialog(nullptr, weight); }); }, QSize()},
        {"gamma", [&] { return caught([&] { gamma_dialog(nullptr, gamma); }); }, QSize()},
        {"print", [&] { return std::make_unique<PrintDialog>(nullptr, project, print); },
         QSize(152, 184)},
        {"channel libraries",
         [&] { return std::make_unique<DllRegistryDialog>(nullptr, QStringList(), tmp.path()); },
         QSize()},
        {"data source", [&] { return std::make_unique<DataSourceDialog>(nullptr, variable); },
         QSize()},
        {"import report",
         [&] {
             return std::make_unique<ImportReportDialog>(nullptr, QStringList{QStringLiteral("x")});
         },
         QSize()},
        {"import",
         [&] { return std::make_unique<FileDialog>(nullptr, FILEDLG_IMPORT, "", tmp.path()); },
         QSize()},
        {"export",
         [&] { return std::make_unique<FileDialog>(nullptr, FILEDLG_EXPORT, "X", tmp.path()); },
         QSize()},
        {"message box",
         [&] {
             return std::unique_ptr<QDialog>(
                 make_message_box(nullptr, QStringLiteral("Fehler"),
                                  QStringLiteral("Orbweaver – Datengenerator"), MB_OK));
         },
         QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> d = c.make();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        const QFontMetrics fm = d->fontMetrics();
        // The caption in the title bar's font with at least an icon and
        // three buttons beside it.
        const QFontMetrics title(title_font);
        const int caption = title.horizontalAdvance(d->windowTitle()) + 4 * title.height();
        EXPECT_GE(d->width(), caption);
        EXPECT_GE(d->minimumWidth(), caption);
        const QSize screen = d->screen()->availableSize();
        EXPECT_GE(d->width(), std::min(d->sizeHint().width(), screen.width()));
        EXPECT_GE(d->height(), std::min(d->sizeHint().height(), screen.height()));
        EXPECT_LE(d->width(), screen.width());
        EXPECT_LE(d->height(), screen.height());
        if (c.units.isValid()) {
            const QSize least = dialog_units_to_pixels(fm, c.units);
            EXPECT_GE(d->width(), least.width());
            EXPECT_GE(d->height(), least.height());
        }
    }
    print_settings_free(print);
    project_free(project);
    QApplication::setFont(title_font_before, "QMdiSubWindowTitleBar");
}

}  // namespace
