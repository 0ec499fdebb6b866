// "&C-Quelltext...": the file dialog in its C-source mode, the files written
// beside each other, the errors shown in the generation's context.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "shell/c_source_command.h"
#include "shell/commands.h"
#include "shell/file_dialog.h"
#include "shell/menus.h"
#include "shell/window_kinds.h"

namespace {

// Runs the C-source command of the frame on the example project and checks three results together:
// the command's return value, the files on disk and the message boxes. A test opens the project
// first, then either puts the dialog's answer into `files` or hooks in the real file dialog, and
// only then issues CMD_C_SOURCE. Two of the tests alter a variable of the loaded project before
// the command, so that generation meets an error or a warning.
class CSourceCommand : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        c_source_command_register(kinds.kinds());
        example = QStringLiteral(ORB_SOURCE_DIR "/examples/02-tank.fp");
    }

    ScopedWindowKinds kinds;
    // The output folder is new for each test and starts empty, which the file counts below rely
    // on.
    QTemporaryDir tmp;
    QString example;
};

// A file that cannot be opened reads as empty, so a contains() check on a missing file fails like
// one on wrong contents.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(CSourceCommand, OffersTheProjectNameAndWritesSourceAndHeader) {
    ASSERT_TRUE(frame->open_project_file(example));
    EXPECT_TRUE(frame->command_available(CMD_C_SOURCE));
    const QString target = tmp.filePath(QStringLiteral("TANK.C"));
    files = {target};
    EXPECT_EQ(frame->command(CMD_C_SOURCE), 1);
    ASSERT_EQ(file_calls.size(), 1u);
    EXPECT_EQ(file_calls[0].mode, 3);
    // The dialog is offered the project's full path with the .fp taken off; the new extension is
    // not yet on it.
    EXPECT_EQ(file_calls[0].path, QStringLiteral(ORB_SOURCE_DIR "/examples/02-tank"));
    const QByteArray source = file_bytes(target);
    // The prefix in the code comes from the target file in lower case: TANK.C gives tank_step,
    // though the project is called 02-tank.
    EXPECT_TRUE(source.contains("int tank_step(tank_state *s)"));
    EXPECT_TRUE(file_bytes(tmp.filePath(QStringLiteral("TANK.H"))).contains("tank_state"));
    EXPECT_TRUE(boxes.empty());

    files = {QString()};  // Cancel writes nothing
    EXPECT_EQ(frame->command(CMD_C_SOURCE), 0);
    // The two files are TANK.C and TANK.H of the first run.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
}

// The item of the "&Datei" menu, the file dialog itself: a name of another
// extension is refused there, one without gets ".c", the header follows.
TEST_F(CSourceCommand, FromTheMenuThroughTheFileDialog) {
    ASSERT_TRUE(frame->open_project_file(example));
    frame->file_dialog_hook = [](QWidget* owner, int mode, QString& path) {
        return file_dialog(owner, mode, path);
    };
    // A variable window's menu: the start menu has no such item.
    frame->install_menu(MenuKind::LingVar);
    QAction* item = nullptr;
    for (const QAction* popup : frame->menuBar()->actions()) {
        if (popup->menu() && !item) {
            item = menu_find_command(popup->menu(), CMD_C_SOURCE);
        }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&C-Quelltext..."));

    const QString base = tmp.filePath(QStringLiteral("regler"));
    auto type = [](QDialog* d, const QString& text) {
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("id301"));
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
    };
    QString offered;
    DialogScript script;
    script.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("C-Quelltext erzeugen"));
        offered = d->findChild<QLineEdit*>(QStringLiteral("id301"))->text();
        type(d, base + QStringLiteral(".txt"));
        EXPECT_TRUE(d->isVisible());
        type(d, base);
    });
    item->trigger();
    EXPECT_EQ(offered, QStringLiteral("02-tank.c"));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Die Datei muß die Endung .c haben."});
    EXPECT_TRUE(
        file_bytes(base + QStringLiteral(".c")).contains("int regler_step(regler_state *s)"));
    EXPECT_TRUE(file_bytes(base + QStringLiteral(".h")).contains("regler_state"));
}

TEST_F(CSourceCommand, ShowsWhyNothingWasWritten) {
    ASSERT_TRUE(frame->open_project_file(example));
    const std::string context = "Fehler beim Erzeugen des C-Quelltextes:\n\n";
    // A folder that does not exist: the output file cannot be opened.
    files = {tmp.filePath(QStringLiteral("fehlt/TANK.C"))};
    EXPECT_EQ(frame->command(CMD_C_SOURCE), 0);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(box_texts()[0], context +
                                  "Die Ausgabedatei kann nicht geöffnet werden.\n"
                                  "Möglicherweise existiert eine schreibgeschützte\n"
                                  "Datei gleichen Namens.");

    // A variable of a kind no step knows: nothing is generated.
    static_cast<Variable*>(objlist_first(project->variables))->kind = 6;
    files = {tmp.filePath(QStringLiteral("TANK.C"))};
    EXPECT_EQ(frame->command(CMD_C_SOURCE), 0);
    // The boxes add up over both runs, so the second message stands at index 1.
    ASSERT_EQ(box_texts().size(), 2u);
    EXPECT_EQ(box_texts()[1], context + "Die Variable \"level\"\nbesitzt einen unbekannten Typ.");
    // Neither failed run leaves a file behind, not even an empty one.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(CSourceCommand, WarnsOfAnOutputAttributeWithoutRuleAndWritesAnyway) {
    ASSERT_TRUE(frame->open_project_file(example));
    Variable* valve = variable_find(project->variables, "valve");
    ASSERT_NE(valve, nullptr);
    auto* m = static_cast<Member*>(objlist_first(valve->members));
    // Emptying the sources of valve's first member, close_fast, takes away its rule; the variable
    // itself stays valid.
    objlist_clear(m->sources);
    files = {tmp.filePath(QStringLiteral("TANK.C"))};
    // Unlike the errors above, this message does not stop the generation: the result is 1 and the
    // source is written.
    EXPECT_EQ(frame->command(CMD_C_SOURCE), 1);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(box_texts()[0],
              "Fehler beim Erzeugen des C-Quelltextes:\n\nDie Ausgangsgröße "
              "\"valve close_fast\"\nweist keine Berechnungsregel auf.");
    EXPECT_FALSE(file_bytes(tmp.filePath(QStringLiteral("TANK.C"))).isEmpty());
}

}  // namespace
