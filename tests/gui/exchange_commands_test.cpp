// "&Importieren..." and "&Exportieren...": the format from the extension,
// the list of approximations before an import replaces the project, and an
// export read back.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "dialog_script.h"
#include "frame_fixture.h"
#include "shell/commands.h"
#include "shell/exchange_commands.h"
#include "shell/file_dialog.h"
#include "shell/menus.h"
#include "shell/window_kinds.h"

namespace {

// One input with a bell term, which the import can only approximate.
constexpr const char* kBellFis = R"([System]
Name='heater'
Type='mamdani'
Version=2.0
NumInputs=1
NumOutputs=1
NumRules=2
AndMethod='min'
OrMethod='max'
ImpMethod='min'
AggMethod='max'
DefuzzMethod='centroid'

[Input1]
Name='temp'
Range=[0 10]
NumMFs=2
MF1='cold':'gbellmf',[2 2 0]
MF2='hot':'trimf',[5 10 10]

[Output1]
Name='power'
Range=[0 1]
NumMFs=2
MF1='low':'trimf',[0 0 0.5]
MF2='high':'trimf',[0.5 1 1]

[Rules]
1, 2 (1) : 1
2, 1 (1) : 1
)";

using Points = std::vector<std::pair<int, int>>;

// Every attribute's polyline of a variable, in list order.
std::vector<Points> polylines(const Variable* variable) {
    std::vector<Points> lines;
    for (auto* m = static_cast<Member*>(objlist_first(variable->members)); m;
         m = static_cast<Member*>(objlist_next(variable->members, m))) {
        Points points;
        for (auto* p = static_cast<MBPoint*>(objlist_first(m->points)); p;
             p = static_cast<MBPoint*>(objlist_next(m->points, p))) {
            points.emplace_back(p->x, p->y);
        }
        lines.push_back(points);
    }
    return lines;
}

class ExchangeCommands : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        exchange_commands_register(kinds.kinds());
        bell = tmp.filePath(QStringLiteral("heater.fis"));
        QFile f(bell);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kBellFis);
        f.close();
        ASSERT_TRUE(
            frame->open_project_file(QStringLiteral(ORB_SOURCE_DIR "/examples/02-tank.fp")));
    }

    bool has_variable(const char* name) const {
        return variable_find(project->variables, name) != nullptr;
    }

    // Answers the list of approximations with a click on `button` (1 OK,
    // 2 Abbrechen) and keeps its lines.
    DialogScript::Entry answer_list(int button) {
        return [this, button](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Importieren"));
            auto* list = d->findChild<QListWidget*>(QStringLiteral("id101"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i) {
                listed.push_back(list->item(i)->text().toStdString());
            }
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id%1").arg(button)),
                              Qt::LeftButton);
        };
    }

    ScopedWindowKinds kinds;
    QTemporaryDir tmp;
    QString bell;
    std::vector<std::string> listed;
};

TEST_F(ExchangeCommands, TheListShowsTheBellAndOkOpensTheImport) {
    files = {bell};
    DialogScript script;
    script.then(answer_list(1));
    EXPECT_EQ(frame->command(CMD_IMPORT), 1);
    ASSERT_EQ(file_calls.size(), 1u);
    EXPECT_EQ(file_calls[0].mode, FILEDLG_IMPORT);
    ASSERT_FALSE(listed.empty());
    // The term, where it stands and how far the polyline is from it.
    EXPECT_NE(listed[0].find("heater.fis:18:"), std::string::npos) << listed[0];
    EXPECT_NE(listed[0].find("cold"), std::string::npos) << listed[0];
    EXPECT_NE(listed[0].find("größte Abweichung im Grad: 0.0"), std::string::npos) << listed[0];
    EXPECT_TRUE(has_variable("temp"));
    EXPECT_TRUE(has_variable("power"));
    EXPECT_FALSE(has_variable("level"));
    EXPECT_EQ(project_dialogs, (std::vector<bool>{false, false}));  // the opening, the import
    // The import has no file: saving asks for one.
    EXPECT_TRUE(frame->project_path().isEmpty());
    EXPECT_TRUE(boxes.empty());
}

// Abbrechen in the list, Cancel in the file dialog and in the save question
// each leave the old project as it was.
TEST_F(ExchangeCommands, EveryCancelKeepsTheOldProject) {
    files = {bell};
    {
        DialogScript script;
        script.then(answer_list(2));
        EXPECT_EQ(frame->command(CMD_IMPORT), 0);
    }
    EXPECT_FALSE(listed.empty());
    files = {QString()};
    EXPECT_EQ(frame->command(CMD_IMPORT), 0);
    EXPECT_EQ(file_calls.size(), 2u);

    set_modified();
    answers = {IDCANCEL};
    EXPECT_EQ(frame->command(CMD_IMPORT), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(file_calls.size(), 2u);  // no file asked for
    EXPECT_TRUE(has_variable("level"));
    EXPECT_FALSE(has_variable("temp"));
}

TEST_F(ExchangeCommands, AnErrorIsShownAndKeepsTheOldProject) {
    QFile f(bell);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[System]\nType='tsukamoto'\n");
    f.close();
    files = {bell};
    EXPECT_EQ(frame->command(CMD_IMPORT), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(box_texts()[0].rfind("heater.fis:2:", 0), 0u) << box_texts()[0];
    EXPECT_TRUE(has_variable("level"));
}

// The imported project written as .fis reads back to the same polylines,
// without anything approximated; FCL and C source are chosen by extension.
TEST_F(ExchangeCommands, ExportByExtensionAndImportBack) {
    files = {bell};
    {
        DialogScript script;
        script.then(answer_list(1));
        ASSERT_EQ(frame->command(CMD_IMPORT), 1);
    }
    const std::vector<Points> temp = polylines(variable_find(project->variables, "temp"));
    const std::vector<Points> power = polylines(variable_find(project->variables, "power"));

    const struct {
        const char* name;
        const char* contains;
    } cases[] = {
        {"out.fis", "[System]"},
        {"out.fcl", "FUNCTION_BLOCK"},
        {"out.c", "_step("},
    };
    for (const auto& c : cases) {
        files = {tmp.filePath(QString::fromUtf8(c.name))};
        EXPECT_EQ(frame->command(CMD_EXPORT), 1) << c.name;
        EXPECT_EQ(file_calls.back().mode, FILEDLG_EXPORT);
        QFile out(tmp.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(out.readAll().contains(c.contains)) << c.name;
    }
    EXPECT_TRUE(boxes.empty()) << box_texts()[0];

    for (const char* name : {"out.fis", "out.fcl"}) {
        files = {tmp.filePath(QString::fromUtf8(name))};
        EXPECT_EQ(frame->command(CMD_IMPORT), 1) << name;  // no list: nothing approximated
        ASSERT_TRUE(has_variable("temp")) << name;
        EXPECT_EQ(polylines(variable_find(project->variables, "temp")), temp) << name;
        EXPECT_EQ(polylines(variable_find(project->variables, "power")), power) << name;
    }
}

// Through the menu and the file dialog itself: both formats are listed,
// another extension is refused.
TEST_F(ExchangeCommands, TheFileDialogTakesTheFormatsByExtension) {
    QFile fcl(tmp.filePath(QStringLiteral("other.fcl")));
    ASSERT_TRUE(fcl.open(QIODevice::WriteOnly));
    fcl.close();
    QFile txt(tmp.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.close();
    frame->file_dialog_hook = [](QWidget* owner, int mode, QString& path) {
        return file_dialog(owner, mode, path);
    };
    frame->install_menu(MenuKind::LingVar);
    QAction* item = nullptr;
    for (const QAction* popup : frame->menuBar()->actions()) {
        if (popup->menu() && !item) {
            item = menu_find_command(popup->menu(), CMD_IMPORT);
        }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Importieren..."));

    QStringList shown;
    DialogScript script;
    script.then([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Importieren"));
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("id301"));
        edit->selectAll();
        QTest::keyClicks(edit, tmp.path() + QStringLiteral("/"));
        QTest::keyClick(edit, Qt::Key_Return);
        auto* list = d->findChild<QListWidget*>(QStringLiteral("id302"));
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
        }
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("notes.txt"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("heater.fis"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
    });
    script.then(answer_list(1));
    item->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("heater.fis"), QStringLiteral("other.fcl")}));
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"Die Datei muß die Endung .fis oder .fcl haben."});
    EXPECT_TRUE(has_variable("temp"));
}

}  // namespace
