// Every dialog is as large as its content and its caption
// need, and at least its size in dialog units where it has one, but no
// larger than the screen.

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "shell/about_box.h"
#include "shell/file_dialog.h"
#include "shell/font_dialog.h"
#include "shell/project_dialog.h"
#include "support/project_builder.h"
#include "support/recording_platform.h"
#include "vareditor/defuzzy_dialog.h"
#include "vareditor/member_dialog.h"
#include "vareditor/variable_dialog.h"
#include "widgets/dialog_size.h"
#include "widgets/font_service.h"

namespace {

TEST(DialogSize, EveryDialogShowsItsContentAndCaption) {
    RecordingPlatform platform;
    QTemporaryDir tmp;
    const QString deep = tmp.filePath(QString(60, 'd') + "/" + QString(60, 'e') + "/" +
                                      QString(60, 'f') + "/" + QString(60, 'g'));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QList<FontFace> faces = {{"Courier", FONT_TYPE_RASTER, {8, 10}},
                                   {"Sans", FONT_TYPE_TRUETYPE, {}}};
    Variable* variable = builder::variable(nullptr, "Temperatur", {"kalt"});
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> d = c.make();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        const QFontMetrics fm = d->fontMetrics();
        // The caption with at least an icon and three buttons beside it.
        EXPECT_GE(d->width(), fm.horizontalAdvance(d->windowTitle()) + 4 * fm.height());
        EXPECT_GE(d->minimumWidth(), fm.horizontalAdvance(d->windowTitle()) + 4 * fm.height());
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
    variable_free(variable);
}

}  // namespace
