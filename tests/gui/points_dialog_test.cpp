// "Punkte..." of the variable window under real mouse and key events: its
// place in "&Attribute", a trapezoid typed row by row and one made as a
// ready-made shape, both found point for point in the saved file, a bell
// with its difference, refusals that keep the dialog up, and Cancel.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "model/change_hub.h"
#include "platform/messages.h"
#include "shell/edit_history.h"
#include "shell/frame.h"
#include "shell/window_kinds.h"
#include "support/project_builder.h"
#include "vareditor/member_editor.h"
#include "vareditor/vareditor_register.h"
#include "vareditor/variable_window.h"

namespace {

using Pts = builder::Points;

// A variable "Höhe" in metres on 0 ... 10 with 101 grid points (a step of
// 0.1) and one attribute "mittel" as a new attribute has it; its window
// is open with the attribute selected.
class PointsDialogTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(project_new(project, "", "", ""));
        vareditor_register(kinds.kinds());
        frame->resize(1000, 700);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        variable = builder::variable(project, "Höhe", VAR_INPUT, 101, 0.0, 10.0);
        text_set(variable->unit, "m", kNameChars);
        member = builder::member(variable, "mittel");
        ASSERT_TRUE(open_variable_window(variable));
        window = static_cast<VariableWindow*>(OrbWindow::from_handle(variable->window));
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window->list()->viewport(), Qt::LeftButton, {},
                          QPoint(2 * char_width, char_height / 2));
        ASSERT_EQ(window->editor()->selected(), member);
        clear_modified();
        heard = project->hub->subscribe(Audience::Listener,
                                        [this](const Change& c) { changes.push_back(c); });
    }
    void TearDown() override {
        heard = {};
        frame->close_project_windows();
        FrameFixture::TearDown();
    }

    // The popup "&Attribute" of the variable window's menu bar.
    QMenu* attributes_menu() const {
        for (QAction* popup : frame->menuBar()->actions()) {
            if (popup->text() == QStringLiteral("&Attribute")) {
                return popup->menu();
            }
        }
        return nullptr;
    }
    QAction* points_action() const {
        QMenu* menu = attributes_menu();
        for (QAction* item : menu ? menu->actions() : QList<QAction*>()) {
            if (item->text() == QStringLiteral("&Punkte...")) {
                return item;
            }
        }
        return nullptr;
    }

    static QTableWidget* table(QDialog* d) { return find_control<QTableWidget>(d, 300); }
    static void click(QDialog* d, int id) {
        QTest::mouseClick(find_control<QPushButton>(d, id), Qt::LeftButton);
    }
    // Keys go where the focus is: the table, then the cell's editor.
    static void type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
    }
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    // Types over a shape's value field.
    static void retype(QDialog* d, int id, const QString& text) {
        QLineEdit* edit = find_control<QLineEdit>(d, id);
        QTest::mouseDClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    static std::vector<std::pair<std::string, std::string>> cells(QDialog* d) {
        std::vector<std::pair<std::string, std::string>> out;
        QTableWidget* t = table(d);
        for (int row = 0; row < t->rowCount(); ++row) {
            out.emplace_back(t->item(row, 0)->text().toStdString(),
                             t->item(row, 1)->text().toStdString());
        }
        return out;
    }
    std::size_t count_of(bool (*is)(const Change&)) const {
        std::size_t n = 0;
        for (const Change& c : changes) {
            n += is(c) ? 1 : 0;
        }
        return n;
    }

    ScopedWindowKinds kinds;
    DialogScript dialogs;
    Variable* variable = nullptr;
    Member* member = nullptr;
    VariableWindow* window = nullptr;
    Subscription heard;
    std::vector<Change> changes;
};

const Pts kTrapezoid = {{0, 0}, {20, 0}, {40, 255}, {60, 255}, {80, 0}, {100, 0}};

TEST_F(PointsDialogTest, StandsAfterEditInTheAttributeMenuOfAVariableWindow) {
    QAction* action = points_action();
    ASSERT_NE(action, nullptr);
    const QList<QAction*> items = attributes_menu()->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[1]->text(), QStringLiteral("&Bearbeiten..."));
    EXPECT_EQ(items[2], action);
    EXPECT_TRUE(frame->command_available(CMD_MEMBER_POINTS));
    frame->close_project_windows();
    EXPECT_FALSE(frame->command_available(CMD_MEMBER_POINTS));
}

TEST_F(PointsDialogTest, ATrapezoidTypedRowByRowIsWhatTheSavedFileHolds) {
    QString title;
    std::vector<std::pair<std::string, std::string>> shown;
    dialogs.then([&](QDialog* d) {
        title = d->windowTitle();
        shown = cells(d);
        // The corners between the two ends: four rows inserted after the
        // first, each typed over, a decimal comma among them.
        QTest::mouseClick(table(d)->viewport(), Qt::LeftButton, {},
                          table(d)->visualItemRect(table(d)->item(0, 0)).center());
        const char* rows[][2] = {{"2", "0"}, {"4", "1"}, {"6", "1,0"}, {"8", "0"}};
        for (const auto& row : rows) {
            click(d, 301);
            type(QString::fromLatin1(row[0]));
            key(Qt::Key_Tab);
            type(QString::fromLatin1(row[1]));
            key(Qt::Key_Return);
        }
        click(d, 1);
    });
    points_action()->trigger();
    EXPECT_EQ(title, QStringLiteral("Punkte: mittel"));
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"0", "0"}, {"10", "0"}}));
    EXPECT_EQ(builder::points_of(member->points), kTrapezoid);
    EXPECT_TRUE(boxes.empty()) << box_texts().front();
    // One edit: announced once, the project modified, the editor's marks
    // on the new points.
    EXPECT_EQ(count_of([](const Change& c) {
                  return std::holds_alternative<change::AttributeChanged>(c);
              }),
              1u);
    EXPECT_TRUE(get_modified());
    EXPECT_EQ(window->editor()->selected(), member);
    EXPECT_EQ(window->editor()->active_point(), nullptr);

#ifdef ORB_CLI_PATH
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("hoehe.fp"));
    files = {path};
    ASSERT_EQ(frame->command(CMD_SAVE_AS), 1);
    QProcess cli;
    cli.start(QStringLiteral(ORB_CLI_PATH),
              {QStringLiteral("info"), QStringLiteral("--json"), path});
    ASSERT_TRUE(cli.waitForFinished(20000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const nlohmann::json info = nlohmann::json::parse(cli.readAllStandardOutput().toStdString());
    Pts saved;
    for (const auto& v : info.at("variables")) {
        if (v.at("name") == "Höhe") {
            for (const auto& p : v.at("members").at(0).at("points")) {
                saved.emplace_back(p.at(0).get<int>(), p.at(1).get<int>());
            }
        }
    }
    EXPECT_EQ(saved, kTrapezoid);
#endif
}

TEST_F(PointsDialogTest, OneUndoTakesTheWholeTableBack) {
    frame->history()->restart();
    dialogs.then([&](QDialog* d) {
        QTest::mouseClick(table(d)->viewport(), Qt::LeftButton, {},
                          table(d)->visualItemRect(table(d)->item(0, 0)).center());
        for (const char* position : {"3", "5", "7"}) {
            click(d, 301);
            type(QString::fromLatin1(position));
            key(Qt::Key_Tab);
            type(QStringLiteral("1"));
            key(Qt::Key_Return);
        }
        click(d, 1);
    });
    points_action()->trigger();
    frame->history()->commit_now();
    EXPECT_EQ(builder::points_of(member->points),
              (Pts{{0, 0}, {30, 255}, {50, 255}, {70, 255}, {100, 0}}));
    EXPECT_EQ(frame->history()->core().history().steps(), 1u);
    EXPECT_TRUE(frame->history()->undo_text().contains(QStringLiteral("Attribut bearbeiten")))
        << frame->history()->undo_text().toStdString();
    ASSERT_TRUE(frame->history()->undo());
    Variable* back = variable_find(project->variables, "Höhe");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(builder::points_of(member_find(back, "mittel")->points), (Pts{{0, 0}, {100, 0}}));
}

TEST_F(PointsDialogTest, AReadyMadeTrapezoidFillsTheTableWithItsCorners) {
    std::vector<std::pair<std::string, std::string>> filled;
    dialogs.then([&](QDialog* d) {
        auto* shape = find_control<QComboBox>(d, 303);
        shape->setFocus();
        key(Qt::Key_Down);
        ASSERT_EQ(shape->currentText(), QStringLiteral("Trapez"));
        EXPECT_FALSE(find_control<QSpinBox>(d, 308)->isVisible());
        retype(d, 304, QStringLiteral("2"));
        retype(d, 305, QStringLiteral("4"));
        retype(d, 306, QStringLiteral("6"));
        retype(d, 307, QStringLiteral("8"));
        click(d, 309);
        filled = cells(d);
        click(d, 1);
    });
    points_action()->trigger();
    EXPECT_EQ(filled,
              (std::vector<std::pair<std::string, std::string>>{
                  {"0", "0"}, {"2", "0"}, {"4", "1"}, {"6", "1"}, {"8", "0"}, {"10", "0"}}));
    EXPECT_EQ(builder::points_of(member->points), kTrapezoid);
}

TEST_F(PointsDialogTest, ABellShowsItsLargestDifference) {
    QString difference;
    int rows = 0;
    dialogs.then([&](QDialog* d) {
        auto* shape = find_control<QComboBox>(d, 303);
        shape->setFocus();
        for (int i = 0; i < 4; ++i) {
            key(Qt::Key_Down);
        }
        ASSERT_EQ(shape->currentText(), QStringLiteral("Glocke"));
        auto* count = find_control<QSpinBox>(d, 308);
        EXPECT_TRUE(count->isVisible());
        count->setFocus();
        QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(count, QStringLiteral("12"));
        click(d, 309);
        difference = find_control<QLabel>(d, 310)->text();
        rows = table(d)->rowCount();
        click(d, 1);
    });
    points_action()->trigger();
    EXPECT_TRUE(difference.contains(QStringLiteral("größte Abweichung")))
        << difference.toStdString();
    EXPECT_GE(rows, 3);
    EXPECT_LE(rows, 12);
    EXPECT_EQ(objlist_count(member->points), rows);
}

TEST_F(PointsDialogTest, RefusalsKeepTheDialogUpAndCancelChangesNothing) {
    const Pts before = builder::points_of(member->points);
    std::vector<std::string> seen;
    int current_row = -1;
    dialogs.then([&](QDialog* d) {
        QTableWidget* t = table(d);
        // The last row moved left of the first one.
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {},
                           t->visualItemRect(t->item(1, 0)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("-1"));
        key(Qt::Key_Return);
        click(d, 1);
        seen = box_texts();
        EXPECT_TRUE(d->isVisible());
        current_row = t->currentRow();
        click(d, 2);
    });
    points_action()->trigger();
    EXPECT_EQ(seen, std::vector<std::string>{
                        "Zeile 2: Die Position muß im Intervall von 0 bis 10 liegen."});
    EXPECT_EQ(current_row, 1);
    EXPECT_EQ(builder::points_of(member->points), before);
    EXPECT_FALSE(get_modified());
    EXPECT_TRUE(changes.empty());
}

TEST_F(PointsDialogTest, OkOnRowsLeftAsTheyWereIsNoEdit) {
    builder::set_points(member, {{0, 0}, {37, 128}, {100, 255}});
    dialogs.then([&](QDialog* d) { click(d, 1); });
    points_action()->trigger();
    EXPECT_EQ(builder::points_of(member->points), (Pts{{0, 0}, {37, 128}, {100, 255}}));
    EXPECT_FALSE(get_modified());
    EXPECT_TRUE(changes.empty());
}

TEST_F(PointsDialogTest, WithoutASelectedAttributeItAsksForOne) {
    window->list()->clearSelection();
    points_action()->trigger();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Bitte wählen Sie erst ein Attribut aus."});
}

}  // namespace
