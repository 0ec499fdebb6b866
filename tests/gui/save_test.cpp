// Save, Save As and the save question before New, Open and Exit.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame_fixture.h"
#include "projectfile/project_file.h"
#include "projectfile/sample_projects.h"
#include "rulenet/rulenet_register.h"
#include "shell/menus.h"
#include "shell/window_kinds.h"
#include "support/project_bytes.h"

namespace {

// The description of the sample controller as written.
const std::string sample_description = "Temperaturregler für den Kühlwasserkreislauf, Größe 2";

// "Today" is a fixed date in a fixed format while one lives.
struct FixedToday {
    // The setters get the addresses of the members, so the object has to stay where it is while
    // the date is in use. It must not be copied or moved.
    FixedToday(CalendarDate date, IntlDateFormat format) : date_(date), format_(format) {
        today_set_date(&date_);
        today_set_format(&format_);
    }
    // The addresses are taken back before the members they point to go away.
    ~FixedToday() {
        today_set_date(nullptr);
        today_set_format(nullptr);
    }
    CalendarDate date_;
    IntlDateFormat format_;
};

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file, so a comparison
    // says something only if the bytes taken before were not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SaveTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // With the rule net registered, opening a project also opens its rule net window, which
        // some tests look up to see whether the project is still there.
        rulenet_register(kinds.kinds());
    }

    // Writes the sample controller as <dir>/<name>.fp and returns the path.
    QString write_sample(const QString& folder, const char* name) {
        // Also makes missing parent folders, and does no harm if the folder exists.
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(name) + ".fp";
        // A project of its own, written and freed here: the frame and its project are not
        // involved.
        Project* p = sample::full_project();
        EXPECT_TRUE(project_write(p, path.toUtf8().constData()));
        project_free(p);
        return path;
    }

    // Opens the sample and changes it as an editor would.
    QString open_changed_sample(const QString& folder) {
        const QString path = write_sample(folder, "TANK");
        EXPECT_TRUE(frame->open_project_file(path));
        // From here on the file says sample_description and the model "geändert". Reading the
        // file's description later therefore tells whether a save took place.
        text_set(project->info->description, "geändert", kDescriptionChars);
        auto* v = static_cast<Variable*>(objlist_first(project->variables));
        text_set(v->name, "Wärme", kNameChars);
        // text_set just writes the text. An editor would mark the project too, and without the
        // mark no save question would come.
        set_modified();
        return path;
    }

    // The description stored in a file now.
    std::string stored_description(const QString& path) {
        // Reads into a separate project, so the frame's own stays as it is. An unreadable file
        // gives an empty text.
        Project* back = project_create();
        std::string text;
        if (project_read(back, path.toUtf8().constData())) {
            // Copied into the string before the project that holds the description is freed.
            text = back->info->description;
        }
        project_free(back);
        return text;
    }

    QTemporaryDir tmp;
    ScopedWindowKinds kinds;
};

TEST_F(SaveTest, AChangedProjectSavedReadsBackEqual) {
    std::vector<QString> paths = {write_sample(tmp.path(), "TANK")};
    // The example projects too, each from a copy.
    const QDir examples(QStringLiteral(ORB_SOURCE_DIR "/examples"));
    for (const QString& name : examples.entryList({QStringLiteral("*.fp")}, QDir::Files)) {
        const QString copy = tmp.filePath(name);
        // The test saves over what it opens, so it must work on copies to leave the examples as
        // they are.
        ASSERT_TRUE(QFile::copy(examples.filePath(name), copy));
        paths.push_back(copy);
    }
    // Set before the loop so that each save in it writes the same day, 24.12.2026.
    const FixedToday today({2026, 12, 24}, {1, '.'});
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(frame->open_project_file(path));
        EXPECT_FALSE(get_modified());
        // completeBaseName drops just the last suffix: "02-tank.fp" gives "02-tank".
        EXPECT_EQ(QString::fromUtf8(project->info->name), QFileInfo(path).completeBaseName());
        text_set(project->info->description, "geändert", kDescriptionChars);
        // A project without variables gives null here and is changed in its description alone.
        if (auto* v = static_cast<Variable*>(objlist_first(project->variables))) {
            text_set(v->name, "Wärme", kNameChars);
        }
        set_modified();
        // Setting the mark does not touch the window by itself; the title has to be told.
        frame->update_title();
        EXPECT_TRUE(frame->isWindowModified());

        EXPECT_EQ(frame->command(CMD_SAVE), 1);
        // The project has a path, so Save must not ask for one.
        EXPECT_TRUE(file_calls.empty());
        EXPECT_FALSE(get_modified());
        EXPECT_FALSE(frame->isWindowModified());
        EXPECT_STREQ(project->info->last_edit_date, "24.12.2026");

        Project* back = project_create();
        ASSERT_TRUE(project_read(back, path.toUtf8().constData()));
        // The project's bytes are taken after the save, because saving changes the project too,
        // its edit date for one.
        EXPECT_EQ(bytes_of(back), bytes_of(project));
        EXPECT_STREQ(back->info->description, "geändert");
        project_free(back);
    }
}

TEST_F(SaveTest, SaveAsWritesTheNewFileAndTakesItsName) {
    const QString old_path = open_changed_sample(tmp.path());
    const QByteArray old_bytes = file_bytes(old_path);
    const QString new_path = tmp.filePath(QStringLiteral("Neu.fp"));
    // Answers for the file dialog, one for each time it opens.
    files = {new_path};
    EXPECT_EQ(frame->command(CMD_SAVE_AS), 1);
    ASSERT_EQ(file_calls.size(), 1u);
    // Mode 2 asks for a file to save, mode 1 for one to open.
    EXPECT_EQ(file_calls[0].mode, 2);
    // Offered in the project's own folder.
    EXPECT_EQ(file_calls[0].path, tmp.filePath(QStringLiteral("TANK")));
    EXPECT_EQ(stored_description(new_path), "geändert");
    EXPECT_EQ(file_bytes(old_path), old_bytes);
    EXPECT_STREQ(project->info->name, "Neu");
    // The directory is kept with its closing slash, unlike the path from QTemporaryDir.
    EXPECT_EQ(QString::fromUtf8(project->info->directory), tmp.path() + QLatin1Char('/'));
    EXPECT_EQ(frame->project_path(), new_path);
    // "[*]" is Qt's place for the modified mark. windowTitle() returns it unreplaced, so the text
    // is the same for a changed and an unchanged project.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Orbweaver (Neu)[*]"));
    EXPECT_FALSE(get_modified());

    // Save goes to the new file from now on.
    text_set(project->info->description, "wieder", kDescriptionChars);
    set_modified();
    EXPECT_EQ(frame->command(CMD_SAVE), 1);
    // Still the one call from Save As: the second save did not ask again.
    EXPECT_EQ(file_calls.size(), 1u);
    EXPECT_EQ(stored_description(new_path), "wieder");
}

// The file holds the project's name: the one of the file it is written to,
// whatever the project was called before.
TEST_F(SaveTest, TheSavedFileHoldsTheNameOfItsPath) {
    struct Case {
        bool opened;  // else a new project
        const char* file;
        const char* name;
    };
    // Both suffixes are in capitals and must be cut off all the same. The first case gives an old
    // name, TANK, the chance to survive wrongly; the second starts without a file.
    const Case cases[] = {
        {true, "limits.FP", "limits"},
        {false, "Kühlung.FP", "Kühlung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.opened) {
            open_changed_sample(tmp.path());
        } else {
            // The case before ended with a save, so the project is unchanged and New asks nothing.
            frame->command(CMD_NEW);
            set_modified();
        }
        const QString path = tmp.filePath(QString::fromUtf8(c.file));
        files = {path};
        EXPECT_EQ(frame->command(CMD_SAVE_AS), 1);
        Project* back = project_create();
        ASSERT_TRUE(project_read(back, path.toUtf8().constData()));
        // The name is checked in the file and in memory, since one could be right without the
        // other.
        EXPECT_STREQ(back->info->name, c.name);
        EXPECT_STREQ(project->info->name, c.name);
        project_free(back);
    }
}

TEST_F(SaveTest, AProjectWithoutAFileIsSavedUnderAName) {
    frame->command(CMD_NEW);
    set_modified();
    // An empty path stands for a cancelled file dialog. Save then returns 0 and the project stays
    // marked.
    files = {QString()};
    EXPECT_EQ(frame->command(CMD_SAVE), 0);
    ASSERT_EQ(file_calls.size(), 1u);
    EXPECT_EQ(file_calls[0].mode, 2);
    // Without a file there is no name or folder to offer.
    EXPECT_EQ(file_calls[0].path, QString());
    EXPECT_TRUE(get_modified());

    // The second try shows that the cancelled one has not used anything up.
    files = {tmp.filePath(QStringLiteral("Erst.fp"))};
    EXPECT_EQ(frame->command(CMD_SAVE), 1);
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("Erst.fp"))));
    EXPECT_STREQ(project->info->name, "Erst");
}

TEST_F(SaveTest, ASaveThatFailsShowsWhyAndLosesNothing) {
    const QString path = open_changed_sample(tmp.path());
    const QByteArray before = file_bytes(path);
    // Copied as a string: the field itself may be overwritten by the save, and a pointer to it
    // would then compare the new date with itself.
    const std::string date = project->info->last_edit_date;
    const auto model = bytes_of(project);
    // A folder below a plain file cannot be written, not even by root.
    QFile plain(tmp.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    files = {tmp.filePath(QStringLiteral("plain.txt/TANK.fp"))};
    EXPECT_EQ(frame->command(CMD_SAVE_AS), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Fehler beim Speichern:")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(get_modified());
    // A save sets a new edit date, and Save As a new name and path as well. After a failure the
    // old ones must be back in place, or the next save would go to the wrong file.
    EXPECT_EQ(std::string(project->info->last_edit_date), date);
    EXPECT_EQ(bytes_of(project), model);
    EXPECT_STREQ(project->info->name, "TANK");
    EXPECT_EQ(frame->project_path(), path);
    EXPECT_EQ(file_bytes(path), before);
}

TEST_F(SaveTest, AnUnchangedProjectIsDroppedWithoutAQuestion) {
    write_sample(tmp.path(), "TANK");
    ASSERT_TRUE(frame->open_project_file(tmp.filePath(QStringLiteral("TANK.fp"))));
    frame->command(CMD_NEW);
    EXPECT_TRUE(boxes.empty());
    // One entry from opening the file and one from New, so New was carried out.
    EXPECT_EQ(project_dialogs.size(), 2u);
}

// What every GUI test relies on: a save question it does not answer itself
// (a test that fails with its project modified) writes no file.
TEST_F(SaveTest, AnUnansweredSaveQuestionSavesNothing) {
    for (const int step : {CMD_NEW, CMD_OPEN}) {
        SCOPED_TRACE(step);
        const QString path = open_changed_sample(tmp.filePath(QStringLiteral("ungefragt")));
        const QByteArray before = file_bytes(path);
        boxes.clear();
        files = {QString()};  // "Öffnen" then cancels its file dialog
        frame->command(step);
        ASSERT_EQ(box_texts(), std::vector<std::string>{kSaveQuestion});
        EXPECT_EQ(file_bytes(path), before);
        EXPECT_EQ(stored_description(path), sample_description);
    }
}

TEST_F(SaveTest, AFailedSaveAfterYesAbandonsTheStep) {
    const QString folder = tmp.filePath(QStringLiteral("sub"));
    open_changed_sample(folder);
    // The folder gives way to a plain file: the save must fail.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The project still has its path below this folder, so Save asks for no other name and fails
    // in writing.
    QFile plain(folder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    answers = {IDYES};
    frame->command(CMD_NEW);
    ASSERT_EQ(boxes.size(), 2u);  // the question, then why the save failed
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("Fehler beim Speichern:")));
    EXPECT_EQ(project_dialogs.size(), 1u);  // only the one of the opening
    EXPECT_STREQ(project->info->name, "TANK");
    EXPECT_TRUE(get_modified());
}

TEST_F(SaveTest, OpenReplacesTheProjectWithTheChosenFile) {
    const QString first = write_sample(tmp.path(), "ERST");
    const QString second = write_sample(tmp.path(), "ZWEIT");
    ASSERT_TRUE(frame->open_project_file(first));
    // Kept because the project's field will hold the new window after the opening; the old handle
    // must then lead nowhere.
    const Window old_net = project->rule_net_window;
    files = {second};
    EXPECT_EQ(frame->command(CMD_OPEN), 1);
    EXPECT_EQ(file_calls.back().mode, 1);
    EXPECT_EQ(project_dialogs, (std::vector<bool>{false, false}));
    EXPECT_STREQ(project->info->name, "ZWEIT");
    EXPECT_EQ(OrbWindow::from_handle(old_net), nullptr);
    EXPECT_NE(OrbWindow::from_handle(project->rule_net_window), nullptr);
    // A single window: the new rule net has taken the place of the old one and does not stand
    // beside it.
    EXPECT_EQ(frame->mdi_client()->subWindowList().size(), 1);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Orbweaver (ZWEIT)[*]"));
    EXPECT_EQ(frame->project_path(), second);
}

// A file that is not there, a folder named like a project and FIFOs, one of
// them held open by a writer that never writes, cannot be opened; none of
// them keeps the frame waiting.
TEST_F(SaveTest, AFileThatCannotBeReadLeavesNoProject) {
    QDir().mkpath(tmp.filePath(QStringLiteral("x.fp")));
    const QByteArray fifo = QFile::encodeName(tmp.filePath(QStringLiteral("fifo.fp")));
    const QByteArray silent = QFile::encodeName(tmp.filePath(QStringLiteral("silent.fp")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0644), 0);
    ASSERT_EQ(mkfifo(silent.constData(), 0644), 0);
    const int writer = open(silent.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // A read that blocks ends the test program instead of hanging it.
    alarm(60);
    for (const char* name : {"fehlt.fp", "x.fp", "fifo.fp", "silent.fp"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        ASSERT_TRUE(frame->open_project_file(write_sample(tmp.path(), "TANK")));
        EXPECT_FALSE(frame->open_project_file(tmp.filePath(QString::fromUtf8(name))));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Fehler beim Laden:\n\nDie angegebene Datei konnte "
                                                "nicht geöffnet werden."));
        EXPECT_EQ(project->info, nullptr);
        EXPECT_TRUE(frame->mdi_client()->subWindowList().isEmpty());
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Orbweaver[*]"));
        EXPECT_EQ(frame->project_path(), QString());
        // Nothing left to save.
        EXPECT_EQ(frame->command(CMD_SAVE), 0);
        EXPECT_TRUE(file_calls.empty());
    }
    alarm(0);
    close(writer);
}

// A second start may hand over a project while a dialog of this one is up:
// replaced under it, the project would get what the dialog stores.
TEST_F(SaveTest, AHandedOverProjectWaitsUntilNoDialogIsUp) {
    const QString path = write_sample(tmp.path(), "TANK");
    frame->show();
    QDialog dialog(frame.get());
    dialog.setModal(true);
    dialog.show();
    frame->open_project_file_when_idle(path);
    // Gives the waiting request a chance to run. If it did not hold back for the dialog, the
    // project would be loaded by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->pending_open(), path);
    EXPECT_EQ(project->info, nullptr);
    dialog.close();
    // The opening follows in a later turn of the event loop, not inside close(), hence the wait of
    // up to 2000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->info != nullptr; }, 2000));
    EXPECT_EQ(frame->pending_open(), QString());
    EXPECT_EQ(frame->project_path(), path);
    EXPECT_EQ(project_dialogs.size(), 1u);

    // A closed frame opens nothing any more.
    ASSERT_TRUE(frame->close());
    // The project was unchanged, so the frame closed without a question. A request that comes
    // afterwards must find nothing to open into.
    frame->open_project_file_when_idle(path);
    EXPECT_EQ(project->info, nullptr);
}

// The order matters: case_name uses the value as an index into its list of names.
enum class Step { New, Open, Exit };

class AskSaveTest : public SaveTest, public ::testing::WithParamInterface<std::tuple<Step, int>> {};

TEST_P(AskSaveTest, TheAnswerDecidesSavingAndTheStep) {
    const auto [step, answer] = GetParam();
    const QString path = open_changed_sample(tmp.path());
    // Opening the sample has left an entry here, and New could not be told from it otherwise.
    project_dialogs.clear();
    answers = {answer};
    files = {QString()};  // Open: the file dialog is then cancelled
    bool went_on = false;
    // Each step shows in its own way that it went on: New by the project dialog, Open by the file
    // dialog, Exit by close() returning true.
    switch (step) {
        case Step::New:
            frame->command(CMD_NEW);
            went_on = !project_dialogs.empty();
            break;
        case Step::Open:
            frame->command(CMD_OPEN);
            went_on = !file_calls.empty();
            break;
        case Step::Exit:
            frame->show();
            went_on = frame->close();
            break;
    }
    // One box for each answer: after Yes a second one would be the message of a failed save.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("Sollen eventuelle Änderungen gespeichert werden?"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Orbweaver"));
    // The masks pick out the buttons and the icon; other style bits are left out of the
    // comparison.
    EXPECT_EQ(boxes[0].style & (MB_TYPEMASK | MB_ICONMASK), MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(went_on, answer != IDCANCEL);
    // Yes alone writes the change. After No and after Cancel the file still has the sample's text.
    EXPECT_EQ(stored_description(path), answer == IDYES ? "geändert" : sample_description);
    // With the other answers the project has been replaced or dropped, so its state is looked at
    // just for Cancel.
    if (answer == IDCANCEL) {
        EXPECT_STREQ(project->info->name, "TANK");
        EXPECT_TRUE(get_modified());
        EXPECT_NE(project->rule_net_window, nullptr);
    }
}

// Step::Open with IDNO becomes "OpenNo". The names must differ from each other and be made of
// letters, digits or underscores.
std::string case_name(const ::testing::TestParamInfo<std::tuple<Step, int>>& info) {
    static const char* const steps[] = {"New", "Open", "Exit"};
    const int answer = std::get<1>(info.param);
    return std::string(steps[static_cast<int>(std::get<0>(info.param))]) + (answer == IDYES ? "Yes"
                                                                            : answer == IDNO
                                                                                ? "No"
                                                                                : "Cancel");
}

// Three steps by three answers make nine tests.
INSTANTIATE_TEST_SUITE_P(BeforeNewOpenExit, AskSaveTest,
                         ::testing::Combine(::testing::Values(Step::New, Step::Open, Step::Exit),
                                            ::testing::Values(IDYES, IDNO, IDCANCEL)),
                         case_name);

}  // namespace
