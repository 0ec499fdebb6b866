// The data generator and the data recorder in the frame: showing and
// hiding them, a run on the timer with Start and Stop, the frame's "&Start"
// and "S&top", the keyboard, the model changes, recording and plotting,
// the recorder's axes, zoom, check boxes and values under the mouse, and
// the CSV export.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <sstream>

#include "dialog_script.h"
#include "engine/simulator.h"
#include "frame_fixture.h"
#include "model/ruleset.h"
#include "platform/messages.h"
#include "shell/commands.h"
#include "shell/record_rebind.h"
#include "shell/tool_registry.h"
#include "shell/window_kinds.h"
#include "simwindows/generator_window.h"
#include "simwindows/recorder_layout.h"
#include "simwindows/recorder_plot.h"
#include "simwindows/recorder_window.h"
#include "simwindows/simwindows_register.h"
#include "support/project_builder.h"
#include "vareditor/variable_dialog.h"
#include "widgets/member_palette.h"

namespace {

using namespace builder;

// Lets the event loop run until `done` holds or two seconds have passed.
bool wait_for(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

class SimWindowsTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        simulator_init(project);
        ASSERT_TRUE(project_new(project, "", "", ""));
        simwindows_register(kinds.kinds());
        frame->resize(1000, 700);
        frame->show();
        // x and y on [0, 10], 101 grid points (index = 10 * value); z out.
        x = variable(project, "x", VAR_INPUT, 101, 0.0, 10.0);
        y = variable(project, "y", VAR_INPUT, 101, 0.0, 10.0);
        z = variable(project, "z", VAR_OUTPUT, 101, 0.0, 10.0);
        for (Variable* v : {x, y}) {
            member(v, "lo", {{0, 255}, {100, 0}});
        }
        Member* out = member(z, "out", {{0, 0}, {50, 255}, {100, 0}});
        rules = rule_set(project, "R", {x, y}, {z});
        rule(rules, OP_AND, {member_find(x, "lo"), member_find(y, "lo")}, out);
        tools_init();
        ASSERT_TRUE(frame->open_project_windows());
        clear_modified();
    }
    void TearDown() override {
        frame->close_project_windows();
        tools_exit();
        simulator_shutdown(project);
        FrameFixture::TearDown();
    }

    GeneratorWindow* generator() const {
        return qobject_cast<GeneratorWindow*>(
            OrbWindow::from_handle(tool_entry(CMD_GENERATOR)->instance));
    }
    RecorderWindow* recorder() const {
        return qobject_cast<RecorderWindow*>(
            OrbWindow::from_handle(tool_entry(CMD_RECORDER)->instance));
    }
    GeneratorWindow* show_generator() {
        frame->command(CMD_GENERATOR);
        return generator();
    }
    // Types the texts and clicks "Start"; waits for the run to end.
    void run(const QString& count, const QString& from, const QString& to) {
        GeneratorWindow* g = generator();
        g->count_edit()->setText(count);
        g->from_edit(0)->setText(from);
        g->to_edit(0)->setText(to);
        g->start_button()->setEnabled(true);
        QTest::mouseClick(g->start_button(), Qt::LeftButton);
        // The posted start, and the stop a refused start posts.
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_TRUE(wait_for([&] { return project->sim_running == 0 && !g->own_run(); }));
    }
    // The samples of a trace, newest first.
    std::vector<int> samples(int trace) const {
        std::vector<int> out;
        const Trace& t = recorder()->model().history().traces[static_cast<std::size_t>(trace)];
        for (std::size_t k = 0; k < trace_size(t); ++k) {
            out.push_back(trace_sample(t, k));
        }
        return out;
    }

    // "Close" of the sub-window's system menu.
    static QAction* close_action(OrbWindow* w) {
        for (QAction* a : w->mdi_frame()->systemMenu()->actions()) {
            if (a->shortcuts() == QKeySequence::keyBindings(QKeySequence::Close)) {
                return a;
            }
        }
        return nullptr;
    }

    ScopedWindowKinds kinds;
    Variable *x, *y, *z;
    RuleSet* rules;
};

TEST_F(SimWindowsTest, TheToolItemsShowAndHideTheWindowsWithTheirCheckMarks) {
    ASSERT_NE(generator(), nullptr);
    ASSERT_NE(recorder(), nullptr);
    EXPECT_FALSE(generator()->mdi_frame()->isVisible());
    QMenu* sim = frame->menu(MenuKind::RuleNet)->simulator_popup;
    for (int cmd : {CMD_GENERATOR, CMD_RECORDER}) {
        SCOPED_TRACE(cmd);
        frame->command(cmd);
        OrbWindow* w = cmd == CMD_GENERATOR ? static_cast<OrbWindow*>(generator()) : recorder();
        EXPECT_TRUE(w->mdi_frame()->isVisible());
        emit sim->aboutToShow();
        EXPECT_TRUE(menu_find_command(sim, cmd)->isChecked());
        frame->command(cmd);
        EXPECT_FALSE(w->mdi_frame()->isVisible());
        emit sim->aboutToShow();
        EXPECT_FALSE(menu_find_command(sim, cmd)->isChecked());
    }
    // Closing hides: the tool stays and comes back.
    frame->command(CMD_GENERATOR);
    generator()->mdi_frame()->close();
    ASSERT_NE(generator(), nullptr);
    EXPECT_FALSE(generator()->shown());
    frame->command(CMD_GENERATOR);
    EXPECT_EQ(generator()->row_count(), 2);
    EXPECT_EQ(generator()->findChild<QLineEdit*>("id6"), generator()->count_edit());
    EXPECT_EQ(generator()->mdi_frame()->windowTitle(), "Datengenerator");
    frame->command(CMD_RECORDER);
    EXPECT_EQ(recorder()->mdi_frame()->windowTitle(), "Datenschreiber");
    EXPECT_EQ(recorder()->size(), QSize(25 * char_width, 13 * char_height));
}

TEST_F(SimWindowsTest, AProjectWithoutInputsOpensNoGenerator) {
    x->kind = y->kind = VAR_UNCONNECTED;
    frame->command(CMD_GENERATOR);
    EXPECT_FALSE(generator()->shown());
    EXPECT_FALSE(generator()->mdi_frame()->isVisible());
}

TEST_F(SimWindowsTest, ARunStepsOnTheTimerAndTheRecorderTakesEverySample) {
    frame->command(CMD_RECORDER);
    GeneratorWindow* g = show_generator();
    EXPECT_TRUE(g->start_button()->isDefault());
    // The edits are limited to 15 characters.
    EXPECT_EQ(g->count_edit()->maxLength(), 15);
    run("4", "0", "10");
    EXPECT_EQ(samples(0), (std::vector<int>{100, 75, 50, 25, 0}));  // x
    EXPECT_EQ(recorder()->model().history().steps, 5u);
    // After the run: the count entered, "Start" the default again.
    EXPECT_EQ(g->count_edit()->text(), "4");
    EXPECT_TRUE(g->start_button()->isDefault());
    EXPECT_FALSE(g->stop_button()->isDefault());
    EXPECT_FALSE(g->timer()->isActive());
    EXPECT_EQ(global_lock_mask, 0);
}

TEST_F(SimWindowsTest, DuringARunTheButtonsSwapAndTheLocksHold) {
    GeneratorWindow* g = show_generator();
    g->count_edit()->setText("1000000");
    g->click_start();
    ASSERT_TRUE(wait_for([&] { return g->run().step_index() > 3; }));
    EXPECT_EQ(project->sim_running, 1);
    EXPECT_EQ(global_lock_mask, kSimLockMask);
    EXPECT_TRUE(g->stop_button()->isDefault());
    EXPECT_FALSE(g->start_button()->isDefault());
    EXPECT_LT(g->count_edit()->text().toLongLong(), 1000000);  // counting down
    // Neither closing nor the tool item takes the window away now, and the
    // system menu shows "Close" greyed.
    QAction* close = close_action(g);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isEnabled());
    g->mdi_frame()->close();
    frame->command(CMD_GENERATOR);
    EXPECT_TRUE(g->shown());
    // "S&top" ends the run: the timer stops with it.
    frame->command(CMD_SIM_STOP);
    EXPECT_EQ(project->sim_running, 0);
    EXPECT_FALSE(g->own_run());
    EXPECT_FALSE(g->timer()->isActive());
    const auto index = g->run().step_index();
    QTest::qWait(20);
    EXPECT_EQ(g->run().step_index(), index);
    EXPECT_EQ(g->count_edit()->text(), "1000000");
    EXPECT_TRUE(close->isEnabled());
}

TEST_F(SimWindowsTest, BadStepCountsRunNothingAndShowTheLastCount) {
    GeneratorWindow* g = show_generator();
    for (const char* count : {"0", "-3", "zehn"}) {
        SCOPED_TRACE(count);
        run(count, "0", "10");
        EXPECT_EQ(g->count_edit()->text(), "0");  // no run yet
        EXPECT_FALSE(g->timer()->isActive());
        EXPECT_TRUE(boxes.empty());
    }
    run("2", "0", "10");
    run("x", "0", "10");
    EXPECT_EQ(g->count_edit()->text(), "2");
}

TEST_F(SimWindowsTest, AValueOutOfRangeShowsError58AndRunsNothing) {
    GeneratorWindow* g = show_generator();
    run("3", "0", "11");
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(box_texts()[0],
              "Die Werte für die Variable \"x\"\nliegen außerhalb des gültigen Bereichs.");
    EXPECT_EQ(g->run().step_index(), 0);
    EXPECT_FALSE(g->own_run());
}

TEST_F(SimWindowsTest, TheFramesStartOpensTheGeneratorAndRuns) {
    frame->command(CMD_SIM_START);
    GeneratorWindow* g = generator();
    EXPECT_TRUE(g->shown());
    // The count is 0 before any run: nothing runs.
    ASSERT_TRUE(wait_for([&] { return project->sim_running == 0; }));
    g->count_edit()->setText("2");
    frame->command(CMD_SIM_START);
    ASSERT_TRUE(wait_for([&] { return g->run().step_index() == 3 && project->sim_running == 0; }));
}

TEST_F(SimWindowsTest, TabAndEnterFollowTheGeneratorsRules) {
    GeneratorWindow* g = show_generator();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    g->from_edit(0)->setFocus();
    const std::vector<QWidget*> order = {g->to_edit(0),   g->from_edit(1),   g->to_edit(1),
                                         g->count_edit(), g->start_button(), g->from_edit(0)};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    // Enter in an edit clicks "Start".
    g->count_edit()->setText("1");
    QTest::keyClick(g->to_edit(1), Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return g->run().step_index() == 2 && project->sim_running == 0; }));
    // During another window's run Enter does nothing.
    send_message(frame->handle(), UM_SIM_STARTED, 0, 0);
    QTest::keyClick(g->to_edit(1), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(g->own_run());
    EXPECT_FALSE(g->start_button()->isEnabled());
    EXPECT_FALSE(g->stop_button()->isEnabled());
    send_message(frame->handle(), UM_SIM_STOPPED, 0, 0);
}

TEST_F(SimWindowsTest, ModelChangesAddAndRemoveRowsAndTraces) {
    GeneratorWindow* g = show_generator();
    frame->command(CMD_RECORDER);
    RecorderWindow* r = recorder();
    const QSize size = g->mdi_frame()->size();
    // y stops being an input: its row and its trace go.
    y->kind = VAR_UNCONNECTED;
    send_message(frame->handle(), UM_VARIABLE_CHANGED, 0, to_lparam(y));
    EXPECT_EQ(g->row_count(), 1);
    EXPECT_EQ(r->list()->count(), 2);
    // An intermediate becoming an input comes at the end of both.
    Variable* w = variable(project, "w", VAR_INTERMEDIATE);
    send_message(frame->handle(), UM_VARIABLE_CHANGED, 0, to_lparam(w));
    EXPECT_EQ(g->row_count(), 1);
    w->kind = VAR_INPUT;
    send_message(frame->handle(), UM_VARIABLE_CHANGED, 0, to_lparam(w));
    ASSERT_EQ(g->row_count(), 2);
    EXPECT_EQ(g->row_variable(1), w);
    ASSERT_EQ(r->list()->count(), 3);
    EXPECT_EQ(r->list()->item(2)->text(), "w");
    // Colour 4: numbers 1 to 3 were given before.
    EXPECT_EQ(r->model().rows()[2].colour_index, 4);
    send_message(frame->handle(), UM_VARIABLE_DELETING, 0, to_lparam(x));
    EXPECT_EQ(g->row_count(), 1);
    EXPECT_EQ(r->list()->count(), 2);
    EXPECT_EQ(g->mdi_frame()->size(), size);
}

// The plot of a trace at index 0 and at the top index: a bottom and a top
// row in the curve's colour, newest sample at the cursor.
TEST_F(SimWindowsTest, ThePlotDrawsTheSelectedCurvesOnly) {
    frame->command(CMD_RECORDER);
    RecorderWindow* r = recorder();
    r->mdi_frame()->resize(600, 400);
    QApplication::processEvents();
    x->value_index = 0;
    y->value_index = 100;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(simulation_step(project));
    }
    // Nothing selected: recorded all the same.
    EXPECT_EQ(trace_size(r->model().history().traces[0]), 5u);
    QTest::mouseClick(r->list()->viewport(), Qt::LeftButton, {},
                      r->list()->visualItemRect(r->list()->item(1)).center());
    EXPECT_EQ(r->model().selected_count(), 1);
    const QImage image = r->plot()->grab().toImage();
    const int cursor = r->model().cursor_x();
    EXPECT_EQ(cursor, 5);
    const QColor y_colour(member_colour(2));
    EXPECT_EQ(image.pixelColor(cursor, 0), y_colour);
    EXPECT_EQ(image.pixelColor(2, 0), y_colour);
    EXPECT_NE(image.pixelColor(cursor + 2, 0), y_colour);
    // x is not shown: the bottom row stays empty.
    EXPECT_NE(image.pixelColor(cursor, image.height() - 1), QColor(member_colour(1)));
}

TEST_F(SimWindowsTest, AShownRecorderStartsEmptyAndAHiddenOneRecordsNothing) {
    frame->command(CMD_RECORDER);
    ASSERT_TRUE(simulation_step(project));
    ASSERT_TRUE(simulation_step(project));
    EXPECT_EQ(recorder()->model().history().steps, 2u);
    frame->command(CMD_RECORDER);  // hidden
    ASSERT_TRUE(simulation_step(project));
    frame->command(CMD_RECORDER);
    EXPECT_EQ(recorder()->model().history().steps, 0u);
    EXPECT_EQ(recorder()->list()->count(), 3);
    // The cursor stays where the last window left it.
    EXPECT_EQ(recorder()->model().cursor_x(), 2);
}

TEST_F(SimWindowsTest, TheRecorderExportsItsHistoryAsCsv) {
    frame->command(CMD_RECORDER);
    x->value_index = 20;
    y->value_index = 30;
    ASSERT_TRUE(simulation_step(project));
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    const auto ask = RecorderWindow::csv_path_hook();
    RecorderWindow::csv_path_hook() = [&path](QWidget*, const QString&) { return path; };
    EXPECT_TRUE(recorder()->export_csv());
    std::ifstream in(path.toStdString());
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_EQ(header, "step,x,y,z");
    EXPECT_EQ(row.substr(0, 6), "0,2,3,");
    // The same from the context menu of the plot.
    QFile::remove(path);
    QTimer::singleShot(0, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // The zoom, one pixel a step checked, then the export.
            QStringList texts;
            for (QAction* a : menu->actions()) {
                texts << a->text();
            }
            EXPECT_EQ(texts, QStringList({"&1 Pixel je Schritt", "&Ganzer Lauf", "",
                                          "Als CSV &exportieren..."}));
            if (menu->actions().size() == 4) {
                EXPECT_TRUE(menu->actions()[0]->isChecked());
                EXPECT_FALSE(menu->actions()[1]->isChecked());
                menu->actions()[3]->trigger();
            }
            menu->close();
        }
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            recorder()->plot()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(recorder()->plot(), &click);
    EXPECT_TRUE(QFile::exists(path));
    // A folder cannot be written over.
    RecorderWindow::csv_path_hook() = [&dir](QWidget*, const QString&) { return dir.path(); };
    EXPECT_FALSE(recorder()->export_csv());
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(box_texts()[0].rfind("Die Ausgabedatei kann nicht", 0), 0u);
    RecorderWindow::csv_path_hook() = ask;
}

TEST_F(SimWindowsTest, TheCsvExportAsksInTheProjectsFolder) {
    frame->command(CMD_RECORDER);
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath("projekte/tank"));
    const QString folder = QDir::cleanPath(tmp.filePath("projekte/tank"));
    const QString gone = QDir::cleanPath(tmp.filePath("weg"));
    struct Case {
        const char* name;
        QString file;  // the project's file, empty: never saved
        QString asked_in;
    };
    const Case cases[] = {
        {"saved", folder + "/Tank.FP", folder},
        {"never saved", QString(), QDir::cleanPath(QDir::currentPath())},
        {"saved in a folder since removed", gone + "/Alt.FP", QDir::cleanPath(QDir::currentPath())},
    };
    const auto ask = RecorderWindow::csv_path_hook();
    QString asked;
    RecorderWindow::csv_path_hook() = [&asked](QWidget*, const QString& start_dir) {
        asked = start_dir;
        return QString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project->info->directory[0] = '\0';
        if (!c.file.isEmpty()) {
            ASSERT_TRUE(project_set_file(project, c.file.toUtf8().constData()));
        }
        asked.clear();
        EXPECT_FALSE(recorder()->export_csv());  // cancelled
        EXPECT_EQ(asked, c.asked_in);
    }
    RecorderWindow::csv_path_hook() = ask;
}

}  // namespace

namespace {

TEST_F(SimWindowsTest, OnlyTheActiveGeneratorHasLiveButtons) {
    GeneratorWindow* g = show_generator();
    ASSERT_TRUE(g->start_button()->isEnabled());
    EXPECT_FALSE(g->stop_button()->isEnabled());
    frame->command(CMD_RECORDER);  // the recorder comes to the front
    EXPECT_FALSE(g->start_button()->isEnabled());
    EXPECT_FALSE(g->stop_button()->isEnabled());
    frame->command(CMD_GENERATOR);  // hides it
    frame->command(CMD_GENERATOR);  // and shows it again, in front
    EXPECT_TRUE(g->start_button()->isEnabled());
}

// Start and Stop follow the run state however the run is started and
// stopped, in front or behind another window.
TEST_F(SimWindowsTest, TheButtonsFollowTheRunWhoeverStartsOrStopsIt) {
    struct Case {
        const char* name;
        bool front_at_start;  // the generator in front when the run starts
        bool front_at_stop;   // ... and when it is stopped
        bool menu_start;      // the frame's "&Start", else the button
    };
    const Case cases[] = {
        {"menu start and stop behind the recorder", false, false, true},
        {"button start, recorder to the front, menu stop", true, false, false},
        {"menu start behind, generator to the front, menu stop", false, true, true},
        {"button start and menu stop in front", true, true, false},
    };
    frame->command(CMD_RECORDER);
    GeneratorWindow* g = show_generator();
    const auto bring_to_front = [&](bool generator) {
        frame->mdi_client()->setActiveSubWindow(generator ? g->mdi_frame()
                                                          : recorder()->mdi_frame());
        QApplication::processEvents();
    };
    const auto buttons = [&] {
        return std::make_pair(g->start_button()->isEnabled(), g->stop_button()->isEnabled());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->count_edit()->setText("1000000");
        bring_to_front(c.front_at_start);
        if (c.menu_start) {
            frame->command(CMD_SIM_START);
        } else {
            QTest::mouseClick(g->start_button(), Qt::LeftButton);
        }
        ASSERT_TRUE(wait_for([&] { return g->own_run() && g->run().step_index() > 1; }));
        EXPECT_EQ(buttons(), std::make_pair(false, c.front_at_start));
        bring_to_front(c.front_at_stop);
        EXPECT_EQ(buttons(), std::make_pair(false, c.front_at_stop));
        frame->command(CMD_SIM_STOP);
        QApplication::processEvents();
        ASSERT_FALSE(g->own_run());
        EXPECT_EQ(buttons(), std::make_pair(c.front_at_stop, false));
        bring_to_front(true);
        EXPECT_EQ(buttons(), std::make_pair(true, false));
        bring_to_front(false);
        EXPECT_EQ(buttons(), std::make_pair(false, false));
    }
}

TEST_F(SimWindowsTest, ClosingTheProjectWindowsUnderARunEndsIt) {
    GeneratorWindow* g = show_generator();
    g->count_edit()->setText("100000");
    g->click_start();
    ASSERT_TRUE(wait_for([&] { return g->run().step_index() > 0; }));
    frame->close_project_windows();
    EXPECT_EQ(project->sim_running, 0);
    EXPECT_EQ(global_lock_mask, 0);
    QTest::qWait(10);
}

TEST_F(SimWindowsTest, ThePlotScrollsByHalfItsWidthAndAResizePullsTheCursorBack) {
    frame->command(CMD_RECORDER);
    RecorderWindow* r = recorder();
    r->list()->item(0)->setSelected(true);  // x
    QApplication::processEvents();
    const int w = r->plot()->width();
    const int h = r->plot()->height();
    x->value_index = 100;  // the top row
    for (int i = 0; i <= w; ++i) {
        ASSERT_TRUE(simulation_step(project));
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    EXPECT_EQ(r->model().cursor_x(), w / 2 - 1);
    const QImage image = r->plot()->grab().toImage();
    const QColor colour(member_colour(1));
    EXPECT_EQ(image.pixelColor(w / 2 - 1, 0), colour);
    EXPECT_EQ(image.pixelColor(2, 0), colour);
    EXPECT_NE(image.pixelColor(w / 2 + 1, 0), colour);
    EXPECT_NE(image.pixelColor(w - 1, 0), colour);
    // Narrower than the cursor: back to half the new width.
    r->plot()->resize(w / 4, h);
    EXPECT_EQ(r->model().cursor_x(), w / 4 / 2);
}

// The recorder's new parts: a recorder 600 x 400 after ten steps in which
// x climbs 0, 1, ..., 9 and y falls 10, 9, ..., 1 (grid index 10 × value).
class RecorderAxesTest : public SimWindowsTest {
  protected:
    void SetUp() override {
        SimWindowsTest::SetUp();
        frame->command(CMD_RECORDER);
        r = recorder();
        r->mdi_frame()->resize(600, 400);
        QApplication::processEvents();
        for (int i = 0; i < 10; ++i) {
            x->value_index = static_cast<std::uint16_t>(10 * i);
            y->value_index = static_cast<std::uint16_t>(100 - 10 * i);
            ASSERT_TRUE(simulation_step(project));
        }
        QApplication::processEvents();
    }
    // A click on the check box of trace `row`.
    void click_box(int row) {
        const QRect item = r->list()->visualItemRect(r->list()->item(row));
        QTest::mouseClick(r->list()->viewport(), Qt::LeftButton, {},
                          QPoint(item.left() + char_height / 2, item.center().y()));
    }
    // The mouse over the plot's column `column`.
    void hover(int column) {
        QTest::mouseMove(r->plot(), QPoint(column, r->plot()->height() / 2));
        QApplication::processEvents();
    }
    QImage plot_image() const { return r->plot()->grab().toImage(); }
    // The row of x's curve at grid index `index`.
    int row_of(int index) const {
        return plot_y(static_cast<std::uint16_t>(index), 101, r->plot()->height());
    }
    // Pixels in `area` of the recorder darker than its background.
    int ink_in(const QRect& area) const {
        const QImage image = r->grab().toImage();
        int n = 0;
        for (int py = area.top(); py <= area.bottom(); ++py) {
            for (int px = area.left(); px <= area.right(); ++px) {
                n += QColor(image.pixel(px, py)).lightness() < 100 ? 1 : 0;
            }
        }
        return n;
    }

    RecorderWindow* r = nullptr;
};

TEST_F(RecorderAxesTest, TheCheckBoxesShowAndHideTheCurves) {
    const QColor x_colour(member_colour(1));
    const int newest = r->model().cursor_x();  // step 9, x at 90
    ASSERT_EQ(newest, 10);
    EXPECT_EQ(r->list()->item(0)->checkState(), Qt::Unchecked);
    click_box(0);
    EXPECT_EQ(r->list()->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(r->model().rows()[0].shown);
    EXPECT_EQ(plot_image().pixelColor(newest, row_of(90)), x_colour);
    // Unchecked: hidden again, and unselected with it.
    click_box(0);
    EXPECT_EQ(r->list()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(r->list()->item(0)->isSelected());
    EXPECT_EQ(r->model().selected_count(), 0);
    EXPECT_NE(plot_image().pixelColor(newest, row_of(90)), x_colour);
    // Selecting the row by its name checks its box; a box set from outside
    // selects the row.
    const QRect name = r->list()->visualItemRect(r->list()->item(1));
    QTest::mouseClick(r->list()->viewport(), Qt::LeftButton, {},
                      QPoint(name.left() + 6 * char_width, name.center().y()));
    EXPECT_EQ(r->list()->item(1)->checkState(), Qt::Checked);
    r->list()->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(r->list()->item(2)->isSelected());
    EXPECT_EQ(r->model().selected_count(), 2);
}

TEST_F(RecorderAxesTest, TheMouseOverThePlotListsEveryTraceAtItsStep) {
    click_box(0);
    // One pixel a step, step 9 at column 10: step 4 at column 5.
    hover(5);
    const Trace& z_trace = r->model().history().traces[2];
    const double z4 = z->lower_bound + trace_sample(z_trace, 9 - 4) * z->step;
    EXPECT_EQ(r->readout()->text(),
              QStringLiteral("Schritt 4: x = 4.0, y = 6.0, z = %1").arg(z4, 0, 'f', 1));
    EXPECT_EQ(r->plot()->hover_x(), 5);
    const QImage line = plot_image();
    EXPECT_EQ(line.pixelColor(5, 0), line.pixelColor(5, line.height() - 1));
    EXPECT_NE(line.pixelColor(5, 0), line.pixelColor(7, 0));
    // Step 0 at column 1; right of the newest step there is none, nor a line.
    hover(1);
    EXPECT_TRUE(r->readout()->text().startsWith("Schritt 0: x = 0.0, y = 10.0"));
    hover(40);
    EXPECT_TRUE(r->readout()->text().isEmpty());
    EXPECT_EQ(r->plot()->hover_x(), -1);
    EXPECT_EQ(plot_image().pixelColor(5, 0), plot_image().pixelColor(7, 0));
    // The next step moves nothing under a still mouse in the chart
    // recorder: column 5 stays step 4.
    hover(5);
    ASSERT_TRUE(simulation_step(project));
    EXPECT_TRUE(r->readout()->text().startsWith("Schritt 4:"));
}

TEST_F(RecorderAxesTest, TheWholeRunFitsTheWidthAndChangesWhereStepsLie) {
    click_box(0);
    const int w = r->plot()->width();
    const QColor x_colour(member_colour(1));
    ASSERT_EQ(plot_image().pixelColor(10, row_of(90)), x_colour);
    QTest::mouseClick(r->zoom_button(), Qt::LeftButton);
    EXPECT_EQ(r->model().zoom(), RecorderZoom::WholeRun);
    // Ten steps across the width: the newest at the last column, the first
    // at column 0, step 5 five ninths of the way.
    const QImage fitted = plot_image();
    EXPECT_EQ(fitted.pixelColor(w - 1, row_of(90)), x_colour);
    EXPECT_EQ(fitted.pixelColor(0, row_of(0)), x_colour);
    EXPECT_NE(fitted.pixelColor(10, row_of(90)), x_colour);
    const int five = static_cast<int>(std::lround(5.0 * (w - 1) / 9));
    EXPECT_EQ(fitted.pixelColor(five, row_of(50)), x_colour);
    hover(five);
    EXPECT_TRUE(r->readout()->text().startsWith("Schritt 5: x = 5.0"));
    hover(w - 1);
    EXPECT_TRUE(r->readout()->text().startsWith("Schritt 9:"));
    // A long run: 2 000 more steps, x at the top from step 1 000 on, still
    // all of it in the width, one stroke per column.
    x->value_index = 0;
    for (int i = 0; i < 2000; ++i) {
        x->value_index = i < 990 ? 0 : 100;
        ASSERT_TRUE(simulation_step(project));
    }
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    hover(w / 2);  // the line out of the way
    const QImage longer = plot_image();
    EXPECT_EQ(longer.pixelColor(w / 4, row_of(0)), x_colour);
    EXPECT_EQ(longer.pixelColor(w - 1, row_of(100)), x_colour);
    EXPECT_NE(longer.pixelColor(w / 4, row_of(100)), x_colour);
    hover(w / 4);
    EXPECT_TRUE(r->readout()->text().contains("x = 0.0"));
    // Back to one pixel a step.
    QTest::mouseClick(r->zoom_button(), Qt::LeftButton);
    EXPECT_EQ(r->model().zoom(), RecorderZoom::PixelPerStep);
    EXPECT_EQ(plot_image().pixelColor(r->model().cursor_x(), row_of(100)), x_colour);
}

// The zoom from the frame's "&Datenschreiber" popup, opened with the mouse
// on the menu bar and chosen with the item's key: the popup is there only
// while the recorder is the active window, its items are checked by the
// recorder's zoom, and the tool button and the plot follow.
TEST_F(RecorderAxesTest, TheDatenschreiberMenuChoosesTheZoomWithItsCheckMarks) {
    ASSERT_EQ(frame->installed_menu(), MenuKind::TimeSim);
    // The popup of that title on the menu bar, or null.
    const auto popup = [this]() -> QMenu* {
        for (QAction* a : frame->menuBar()->actions()) {
            if (a->text() == QStringLiteral("&Datenschreiber")) {
                return a->menu();
            }
        }
        return nullptr;
    };
    QMenu* menu = popup();
    ASSERT_NE(menu, nullptr);
    // Right after "&Simulator".
    const QList<QAction*> bar = frame->menuBar()->actions();
    const qsizetype at = bar.indexOf(menu->menuAction());
    ASSERT_GT(at, 0);
    EXPECT_EQ(bar[at - 1]->text(), QStringLiteral("&Simulator"));
    // Opens the popup with a click on its title; its items' texts and checks.
    const auto open = [&] {
        const QRect title = frame->menuBar()->actionGeometry(menu->menuAction());
        QTest::mouseClick(frame->menuBar(), Qt::LeftButton, {}, title.center());
        EXPECT_TRUE(wait_for([&] { return menu->isVisible(); }));
        QStringList items;
        for (QAction* a : menu->actions()) {
            items << a->text() + (a->isChecked() ? "+" : "-") + (a->isEnabled() ? "" : "grey");
        }
        return items;
    };
    struct Step {
        Qt::Key key;
        RecorderZoom zoom;
        bool button;
        QStringList shown_before;
    };
    const Step steps[] = {
        {Qt::Key_G, RecorderZoom::WholeRun, true, {"&1 Pixel je Schritt+", "&Ganzer Lauf-"}},
        {Qt::Key_G, RecorderZoom::WholeRun, true, {"&1 Pixel je Schritt-", "&Ganzer Lauf+"}},
        {Qt::Key_1, RecorderZoom::PixelPerStep, false, {"&1 Pixel je Schritt-", "&Ganzer Lauf+"}},
    };
    click_box(0);
    const QColor x_colour(member_colour(1));
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.key));
        EXPECT_EQ(open(), step.shown_before);
        QTest::keyClick(menu, step.key);
        EXPECT_TRUE(wait_for([&] { return !menu->isVisible(); }));
        EXPECT_EQ(r->model().zoom(), step.zoom);
        EXPECT_EQ(r->zoom_button()->isChecked(), step.button);
        // Fitted, the newest of the ten steps stands at the right edge.
        const int newest = step.zoom == RecorderZoom::WholeRun ? r->plot()->width() - 1 : 10;
        EXPECT_EQ(plot_image().pixelColor(newest, row_of(90)), x_colour);
    }
    // The tool button's choice shows in the menu too.
    QTest::mouseClick(r->zoom_button(), Qt::LeftButton);
    EXPECT_EQ(open(), QStringList({"&1 Pixel je Schritt-", "&Ganzer Lauf+"}));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(wait_for([&] { return !menu->isVisible(); }));
    // Another window active: its menu has no such popup.
    frame->command(CMD_GENERATOR);
    ASSERT_TRUE(wait_for([this] { return frame->installed_menu() == MenuKind::SimScope; }));
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(RecorderAxesTest, TheAxesAreDrawnForTheShownTrace) {
    const RecorderLayout l = recorder_layout(r->size(), char_width, char_height);
    EXPECT_EQ(ink_in(l.value_axis), 0);
    EXPECT_EQ(r->axis_trace(), -1);
    EXPECT_GT(ink_in(l.step_axis), 0);
    click_box(1);
    EXPECT_EQ(r->axis_trace(), 1);
    EXPECT_GT(ink_in(l.value_axis), 0);
    EXPECT_GT(ink_in(l.title), 0);
}

// Records replaced under the recorder (an undo): the boxes stay as the
// traces' shown flags are, and the axis stays with its trace.
TEST_F(RecorderAxesTest, ReplacedRecordsKeepTheBoxesChecked) {
    click_box(1);
    RecordRebind rebind;
    for (Variable* v : {x, y, z}) {
        rebind.variables.emplace_back(v, v);
    }
    ASSERT_EQ(tool_notify_one(tool_entry(CMD_RECORDER), UM_RECORDS_REPLACED, 0, to_lparam(&rebind)),
              1);
    ASSERT_EQ(r->list()->count(), 3);
    EXPECT_EQ(r->list()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(r->list()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(r->model().rows()[1].shown);
    EXPECT_EQ(r->axis_trace(), 1);
}

TEST_F(RecorderAxesTest, ARenamedVariableIsRenamedInTheRecorder) {
    DialogScript dialogs;
    dialogs.then(DialogScript::answer(101, QStringLiteral("speed"), 1));
    ASSERT_TRUE(edit_variable(frame.get(), project, x));
    ASSERT_STREQ(x->name, "speed");
    EXPECT_EQ(r->list()->item(0)->text(), "speed");
    hover(5);
    EXPECT_TRUE(r->readout()->text().startsWith("Schritt 4: speed = 4.0"))
        << r->readout()->text().toStdString();
}

}  // namespace
