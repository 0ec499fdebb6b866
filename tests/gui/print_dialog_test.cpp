// The dialog "Drucken" driven with the mouse, the print command from the
// menus and Ctrl+P, and the command's whole road into a PDF file.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "printing/print_dialog.h"
#include "printing/print_fixture.h"
#include "printing/print_job.h"
#include "printing/print_preferences.h"
#include "printing/print_settings.h"
#include "printing/printing_register.h"
#include "shell/window_kinds.h"
#include "support/recording_platform.h"

namespace {

// Drives a modal dialog from steps queued in a DialogScript before print_dialog is called, then
// reads the PrintSettings record once the call has returned. The helpers reach controls by number
// and act on them with mouse events, and PrintDialogTest::run joins a test's steps to the button
// that closes the dialog. A ScopedPrinterSource decides which printer is found, so the results do
// not depend on the machine. The tests on the frame go through the window-kinds table instead,
// first with a recorder in it and then with the registered printing code, which writes a real
// file.
void click(QDialog* d, int id) {
    auto* w = find_control<QWidget>(d, id);
    // A failed ASSERT leaves this helper but not its caller, so the remaining steps of a script
    // still run after it.
    ASSERT_NE(w, nullptr) << id;
    // A check box takes clicks on its box and label only, at its left.
    const QPoint at =
        qobject_cast<QCheckBox*>(w) ? QPoint(w->height() / 2, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

// Clicks the row of that text, with Ctrl to add it to the chosen rows.
void choose(QDialog* d, int list_id, const char* text) {
    auto* list = find_control<QListWidget>(d, list_id);
    ASSERT_NE(list, nullptr);
    const auto rows = list->findItems(QString::fromUtf8(text), Qt::MatchExactly);
    // One exact match is required: a missing text and a text that occurs twice both stop here,
    // before a wrong row could be clicked.
    ASSERT_EQ(rows.size(), 1) << text;
    // visualItemRect gives viewport coordinates, so a row scrolled out of view has to be brought
    // in before the click can land on it.
    list->scrollToItem(rows[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(rows[0]).center());
}

QStringList rows_of(QDialog* d, int list_id) {
    QStringList rows;
    const auto* list = find_control<QListWidget>(d, list_id);
    for (int i = 0; i < list->count(); ++i) {
        rows << list->item(i)->text();
    }
    return rows;
}

std::vector<std::string> names(const ObjList* list) {
    std::vector<std::string> out;
    // Keeps the order of the list, so comparing the result checks the order of the variables as
    // well as their names.
    for (const Variable* v : objlist_items<Variable>(list)) {
        out.emplace_back(v->name);
    }
    return out;
}

class PrintDialogTest : public ::testing::Test {
  protected:
    // Each test starts from what a first print command remembers.
    PrintDialogTest() { print_preferences_write(PrintPreferences{}); }
    ~PrintDialogTest() override {
        print_settings_free(settings);
        print_preferences_write(PrintPreferences{});
    }

    // Opens the dialog, runs `steps` on it and presses `button`.
    bool run(const std::function<void(QDialog*)>& steps, int button = 1) {
        DialogScript script;
        // The steps are captured by copy because they run later, while print_dialog below has the
        // dialog open.
        script.then([steps, button](QDialog* d) {
            steps(d);
            click(d, button);
        });
        // Has to come after the step is queued, since it returns when the dialog has closed: true
        // for button 1, false for button 2.
        return print_dialog(nullptr, f.project, settings);
    }

    RecordingPlatform platform;
    PrintProject f;
    ScopedPrinterSource no_printer{[] { return PrinterEntry{}; }};
    // Members are initialised in order of declaration, so the source without a printer is already
    // in place when this record is created.
    PrintSettings* settings = print_settings_create();
};

TEST_F(PrintDialogTest, ThePrinterLineShowsTheDefaultPrinterAsFound) {
    const struct {
        // The line joins the first and third strings of the entry with " an ". An entry with a
        // name but an empty third string counts as no printer, just like an empty entry.
        PrinterEntry entry;
        const char* line;
        std::int16_t ok;
    } cases[] = {
        {{"HP LaserJet III", "HPPCL", "LPT1:"}, "HP LaserJet III an LPT1:", 1},
        {{"Büro", "CUPS", "ipp://drucker/büro"}, "Büro an ipp://drucker/büro", 1},
        {{"HP LaserJet III", "HPPCL", ""}, "Kein Drucker vorhanden", 0},
        {{}, "Kein Drucker vorhanden", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScopedPrinterSource source([&c] { return c.entry; });
        // Each case gets a new record, made while its own source is in force, so nothing found for
        // the previous printer is left in it.
        print_settings_free(settings);
        settings = print_settings_create();
        QString line;
        // The label's text is copied while the dialog is still up. Button 2 makes the call return
        // false, yet printer_ok must hold the result of the search all the same.
        EXPECT_FALSE(run([&line](QDialog* d) { line = find_control<QLabel>(d, 201)->text(); }, 2));
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        EXPECT_EQ(settings->printer_ok, c.ok);
    }
}

TEST_F(PrintDialogTest, ListsAreSortedAndUsableOnlyWhileTheirBoxIsChecked) {
    // A lower-case name among capitalised ones: by plain character codes it would come last, after
    // "Ventil", but it is expected first.
    builder::variable(f.project, "abfluss", {"leer"});
    QStringList variables;
    // Each flag starts as the opposite of what is expected, so a step that did not run shows up as
    // a failure.
    bool before = true, checked = false, after = true;
    EXPECT_FALSE(run(
        [&](QDialog* d) {
            variables = rows_of(d, 204);
            before = find_control<QListWidget>(d, 204)->isEnabled();
            click(d, 203);
            checked = find_control<QListWidget>(d, 204)->isEnabled();
            click(d, 203);
            after = find_control<QListWidget>(d, 204)->isEnabled();
        },
        2));
    // Letters of either case alike.
    EXPECT_EQ(variables, (QStringList{"abfluss", "Druck", "Temperatur", "Ventil"}));
    EXPECT_FALSE(before);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(after);
}

TEST_F(PrintDialogTest, OkTakesTheChosenRowsInListOrder) {
    ASSERT_TRUE(run([](QDialog* d) {
        click(d, 202);
        click(d, 203);
        // Chosen in the reverse of the list's order; the record must still hold "Druck" before
        // "Ventil".
        choose(d, 204, "Ventil");
        choose(d, 204, "Druck");
    }));
    EXPECT_EQ(settings->print_overview, 1);
    EXPECT_EQ(settings->print_variables, 1);
    EXPECT_EQ(names(settings->variables), (std::vector<std::string>{"Druck", "Ventil"}));
    EXPECT_EQ(settings->print_rules, 0);
    EXPECT_TRUE(objlist_is_empty(settings->rule_sets));
}

TEST_F(PrintDialogTest, TheKeyboardAloneChoosesAndConfirms) {
    DialogScript script;
    script.then([](QDialog* d) {
        // From "Über&sicht" on: Space checks a box, Tab goes on, into the
        // list its box has just enabled; the first two rows, Enter for OK.
        auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            // The key goes to whatever has the focus at that moment, so the sequence tests the tab
            // order too: 202, 203, then the list 204.
            QTest::keyClick(QApplication::focusWidget(), k, m);
        };
        ASSERT_EQ(QApplication::focusWidget(), find_control<QWidget>(d, 202));
        key(Qt::Key_Space);
        key(Qt::Key_Tab);
        key(Qt::Key_Space);
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), find_control<QWidget>(d, 204));
        // Home goes to "Druck" and Shift+Down extends the choice by one row to "Temperatur",
        // leaving "Ventil" out.
        key(Qt::Key_Home);
        key(Qt::Key_Down, Qt::ShiftModifier);
        key(Qt::Key_Return);
    });
    // Called directly and not through run(), which would press OK with the mouse.
    EXPECT_TRUE(print_dialog(nullptr, f.project, settings));
    EXPECT_EQ(settings->print_overview, 1);
    EXPECT_EQ(settings->print_variables, 1);
    EXPECT_EQ(names(settings->variables), (std::vector<std::string>{"Druck", "Temperatur"}));
    EXPECT_EQ(settings->print_rules, 0);
}

TEST_F(PrintDialogTest, APartWithoutAChosenRowIsOffAfterOk) {
    const struct {
        const char* what;
        std::function<void(QDialog*)> steps;
    } cases[] = {
        {"variables checked, none chosen", [](QDialog* d) { click(d, 203); }},
        // Unchecking and checking again loses the choice.
        {"rule set chosen, its box unchecked and checked again",
         [](QDialog* d) {
             click(d, 205);
             choose(d, 206, "Regler");
             click(d, 205);
             click(d, 205);
         }},
        // A choice under an unchecked box is not taken.
        {"variable chosen, its box unchecked",
         [](QDialog* d) {
             click(d, 203);
             choose(d, 204, "Druck");
             click(d, 203);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        print_settings_free(settings);
        settings = print_settings_create();
        // OK is accepted although nothing remains to print; both flags and both lists must come
        // back empty.
        ASSERT_TRUE(run(c.steps));
        EXPECT_EQ(settings->print_variables, 0);
        EXPECT_EQ(settings->print_rules, 0);
        EXPECT_TRUE(objlist_is_empty(settings->variables));
        EXPECT_TRUE(objlist_is_empty(settings->rule_sets));
    }
}

// The rule forms go into the record on OK and are there again, checked as
// they were left, in the next dialog; "Abbrechen" leaves them as they were.
TEST_F(PrintDialogTest, TheRuleFormsAreTakenAndRemembered) {
    auto checked = [](QDialog* d) {
        std::string boxes;
        for (int id : {210, 211, 212}) {
            boxes += find_control<QCheckBox>(d, id)->isChecked() ? '1' : '0';
        }
        return boxes;
    };
    std::string first;
    bool enabled_before = true;
    bool enabled_after = false;
    ASSERT_TRUE(run([&](QDialog* d) {
        first = checked(d);
        enabled_before = find_control<QCheckBox>(d, 211)->isEnabled();
        click(d, 205);
        enabled_after = find_control<QCheckBox>(d, 211)->isEnabled();
        choose(d, 206, "Regler");
        click(d, 211);
    }));
    EXPECT_EQ(first, "111");
    EXPECT_FALSE(enabled_before);
    EXPECT_TRUE(enabled_after);
    EXPECT_EQ(settings->print_rules, 1);
    EXPECT_EQ(settings->rule_text, 1);
    EXPECT_EQ(settings->rule_table, 0);
    EXPECT_EQ(settings->rule_matrix, 1);

    std::string second;
    EXPECT_FALSE(run(
        [&](QDialog* d) {
            second = checked(d);
            click(d, 205);
            click(d, 210);
        },
        2));
    EXPECT_EQ(second, "101");
    const PrintPreferences kept = print_preferences_read();
    EXPECT_TRUE(kept.rule_text);
    EXPECT_FALSE(kept.rule_table);

    // No form left: the rule sets are not printed.
    print_settings_free(settings);
    settings = print_settings_create();
    ASSERT_TRUE(run([&](QDialog* d) {
        click(d, 205);
        choose(d, 206, "Regler");
        click(d, 210);
        click(d, 212);
    }));
    EXPECT_EQ(settings->print_rules, 0);
}

// The paper goes into the record and is chosen again in the next dialog;
// the set-up of a PDF file without a printer starts from it and gives back
// what it sets.
TEST_F(PrintDialogTest, ThePaperIsTakenRememberedAndSetUpForAPdfFile) {
    auto shown = [](QDialog* d) {
        return find_control<QComboBox>(d, 213)->currentText() + QLatin1Char(' ') +
               find_control<QComboBox>(d, 214)->currentText();
    };
    QString first;
    ASSERT_TRUE(run([&](QDialog* d) {
        first = shown(d);
        find_control<QComboBox>(d, 213)->setCurrentIndex(1);
        find_control<QComboBox>(d, 214)->setCurrentIndex(1);
    }));
    EXPECT_EQ(first, QStringLiteral("A4 Hochformat"));
    EXPECT_EQ(settings->paper, static_cast<std::int16_t>(QPageSize::Letter));
    EXPECT_EQ(settings->landscape, 1);
    const QPageLayout layout = print_page_layout(*settings);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);

    // No printer, into a file: the set-up opens on Letter landscape; A4
    // portrait chosen there shows in the boxes and goes into the record.
    print_settings_free(settings);
    settings = print_settings_create();
    QString again;
    QString after;
    QPageLayout offered;
    DialogScript script;
    script.then([&](QDialog* d) {
        again = shown(d);
        click(d, 208);
        click(d, 207);
    });
    script.then([&offered](QDialog* setup) {
        auto* printer = qobject_cast<QPrintDialog*>(setup);
        ASSERT_NE(printer, nullptr);
        offered = printer->printer()->pageLayout();
        printer->printer()->setPageSize(QPageSize(QPageSize::A4));
        printer->printer()->setPageOrientation(QPageLayout::Portrait);
        setup->accept();
    });
    script.then([&](QDialog* d) {
        after = shown(d);
        click(d, 1);
    });
    ASSERT_TRUE(print_dialog(nullptr, f.project, settings));
    EXPECT_EQ(again, QStringLiteral("Letter Querformat"));
    EXPECT_EQ(offered.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(offered.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(after, QStringLiteral("A4 Hochformat"));
    EXPECT_EQ(settings->paper, static_cast<std::int16_t>(QPageSize::A4));
    EXPECT_EQ(settings->landscape, 0);
    EXPECT_FALSE(print_preferences_read().letter);
}

TEST_F(PrintDialogTest, TheSetUpChangesThePrintersSettingsInTheRecord) {
    ScopedPrinterSource source([] { return PrinterEntry{"Labor", "CUPS", "Keller"}; });
    QPrinter* devmode = nullptr;
    DialogScript script;
    script.then([&devmode, this](QDialog* d) {
        // Remembered before the set-up opens, to show later that the printer object was changed in
        // place and not replaced by another.
        devmode = settings->devmode;
        click(d, 207);
    });
    // The print system's own dialog works on the record's printer: what
    // it sets stays there.
    script.then([](QDialog* setup) {
        auto* printer = qobject_cast<QPrintDialog*>(setup);
        ASSERT_NE(printer, nullptr);
        printer->printer()->setPageOrientation(QPageLayout::Landscape);
        setup->accept();
    });
    // The steps follow the dialogs in turn: the main one, the set-up, then the main one again for
    // OK.
    script.then([](QDialog* d) { click(d, 1); });
    ASSERT_TRUE(print_dialog(nullptr, f.project, settings));
    ASSERT_NE(devmode, nullptr);
    EXPECT_EQ(settings->devmode, devmode);
    EXPECT_EQ(settings->devmode->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PrintDialogTest, WithoutPrinterOrFileTheSetUpDoesNothing) {
    // A set-up dialog coming up would be unexpected and fail the script.
    ASSERT_TRUE(run([](QDialog* d) { click(d, 207); }));
    EXPECT_EQ(settings->devmode, nullptr);
}

class PrintCommandTest : public FrameFixture {
  protected:
    ScopedPrinterSource no_printer{[] { return PrinterEntry{}; }};
    QTemporaryDir dir;
};

TEST_F(PrintCommandTest, CtrlPRunsTheRegisteredCommandForTheFramesProject) {
    ScopedWindowKinds scope;
    std::vector<std::pair<QWidget*, Project*>> calls;
    scope.kinds().commands[CMD_PRINT] = [&calls](QWidget* owner, Project* p) {
        calls.emplace_back(owner, p);
        return 1;
    };
    frame->show();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->update_command_states();
    EXPECT_TRUE(menu_find_command(frame->menu(MenuKind::Init)->popups[0], CMD_PRINT)->isEnabled());
    QTest::keyClick(static_cast<QWidget*>(frame->mdi_client()), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, frame.get());
    EXPECT_EQ(calls[0].second, project);
}

TEST_F(PrintCommandTest, TheCommandPrintsIntoTheFileChosenOrNothing) {
    ScopedWindowKinds scope;
    printing_register(scope.kinds());
    PrintProject f;
    const QString file = dir.filePath(QStringLiteral("bericht.pdf"));
    const struct {
        const char* what;
        bool pdf;
        bool overview;
        int printed;
    } cases[] = {
        {"no printer and no file", false, true, 0},
        {"into a file, nothing chosen", true, false, 0},
        {"the overview into a file", true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript script;
        script.then([&c, &file](QDialog* d) {
            if (c.overview) {
                click(d, 202);
            }
            if (c.pdf) {
                click(d, 208);
                find_control<QLineEdit>(d, 209)->setText(file);
            }
            click(d, 1);
        });
        EXPECT_EQ(window_kinds().commands[CMD_PRINT].run(frame.get(), f.project), c.printed);
        EXPECT_EQ(QFile::exists(file), c.printed == 1);
        EXPECT_TRUE(boxes.empty());
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

}  // namespace
