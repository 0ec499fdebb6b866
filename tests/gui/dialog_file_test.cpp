// The file dialog on a small directory tree: typed names, filters and
// directories, the extension rule and the overwrite question.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/message_box.h"
#include "shell/file_dialog.h"
#include "support/recording_platform.h"

// Readable failures.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// The test library finds this through the argument's own namespace, so it has to stand outside the
// unnamed namespace below.
static void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '"' << list.join("\", \"").toStdString() << '"';
}

namespace {

QStringList texts(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i) {
        result << list->item(i)->text();
    }
    return result;
}

// A double click as a user makes it: the list sees the press first.
void double_click(QListWidget* list, int row) {
    // visualItemRect gives viewport coordinates, and an item view takes its mouse events on the
    // viewport, so the clicks go there and not to the list itself.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Gives each test a new small tree: a work directory with project files in both spellings of the
// extension, two other files, and one subdirectory. The tests open the dialog there without
// running it, operate its controls and read the result, while the recording platform answers and
// keeps the message boxes.
class DialogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        QDir root(tmp_.path());
        ASSERT_TRUE(root.mkpath("work/sub"));
        // The files stay empty, as only their names count: TANK.FP and other.fp differ in case,
        // notes.txt has a foreign extension, README has none.
        for (const char* name : {"work/TANK.FP", "work/other.fp", "work/notes.txt", "work/README",
                                 "work/sub/inner.FP"}) {
            QFile file(root.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Cleaned so that it can be compared as plain text with the paths the dialog reports.
        work_ = QDir::cleanPath(root.filePath("work"));
    }

    // A dialog in the work directory, shown (not run), so that typing and
    // clicking drive it as a user would.
    std::unique_ptr<FileDialog> open(int mode, const QString& name = QString()) {
        auto dialog = std::make_unique<FileDialog>(nullptr, mode, name, work_);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // The controls are found by object name: 301 is the edit field, 302 the files, 303 the current
    // directory, 304 the directories and 1 the OK button.
    static QLineEdit* edit(FileDialog& d) { return d.findChild<QLineEdit*>("id301"); }
    static QListWidget* files(FileDialog& d) { return d.findChild<QListWidget*>("id302"); }
    static QLabel* dir_text(FileDialog& d) { return d.findChild<QLabel*>("id303"); }
    static QListWidget* dirs(FileDialog& d) { return d.findChild<QListWidget*>("id304"); }
    static QPushButton* ok(FileDialog& d) { return d.findChild<QPushButton*>("id1"); }

    // The field opens with a pattern or a name in it, so it is emptied first. Real key and mouse
    // events are used, so a disabled OK button would ignore the click as it does for a user.
    static void type_and_ok(FileDialog& d, const QString& text) {
        edit(d)->clear();
        QTest::keyClicks(edit(d), text);
        QTest::mouseClick(ok(d), Qt::LeftButton);
    }

    QString in_work(const QString& name) const { return work_ + "/" + name; }

    RecordingPlatform platform_;
    QTemporaryDir tmp_;
    QString work_;
};

TEST_F(DialogFile, ModesStartWithCaptionTextAndLists) {
    struct Case {
        int mode;
        const char* base;
        const char* caption;
        const char* text;
        bool files_enabled;
    };
    const Case cases[] = {
        {FILEDLG_OPEN, "", "Projekt öffnen", "*.FP", true},
        {FILEDLG_OPEN, "regler", "Projekt öffnen", "*.FP", true},
        {FILEDLG_SAVEAS, "", "Projekt speichern unter", "*.FP", false},
        {FILEDLG_SAVEAS, "TANK", "Projekt speichern unter", "TANK.FP", false},
        {FILEDLG_CSOURCE, "", "C-Quelltext erzeugen", "*.c", false},
        {FILEDLG_CSOURCE, "regler", "C-Quelltext erzeugen", "regler.c", false},
        {FILEDLG_CSOURCE, "regler.C", "C-Quelltext erzeugen", "regler.C", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " / " + c.base);
        auto d = open(c.mode, QString::fromUtf8(c.base));
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(edit(*d)->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(edit(*d)->maxLength(), 128);
        EXPECT_EQ(edit(*d)->selectedText(), edit(*d)->text());
        EXPECT_EQ(files(*d)->isEnabled(), c.files_enabled);
        EXPECT_EQ(dir_text(*d)->text(), work_);
        // Still filled in the writing modes, for orientation.
        if (c.mode != FILEDLG_CSOURCE) {
            EXPECT_EQ(texts(files(*d)), QStringList({"other.fp", "TANK.FP"}));
        } else {
            EXPECT_TRUE(texts(files(*d)).isEmpty());
        }
        EXPECT_EQ(texts(dirs(*d)), QStringList({"[..]", "[sub]"}));
    }
}

TEST_F(DialogFile, StartsInTheDirectoryOfAGivenPath) {
    // The directory part of the given name wins over the start directory passed by open(); the
    // rest becomes the name in the edit field.
    auto d = open(FILEDLG_SAVEAS, in_work("sub/neu"));
    EXPECT_EQ(d->current_dir(), in_work("sub"));
    EXPECT_EQ(edit(*d)->text(), "neu.FP");
    EXPECT_EQ(texts(files(*d)), QStringList({"inner.FP"}));
}

// Typed texts that end the dialog, and with which path.
TEST_F(DialogFile, TypedNamesEndWithTheFullPath) {
    struct Case {
        int mode;
        const char* typed;
        const char* path;  // below the work directory
    };
    const Case cases[] = {
        {FILEDLG_OPEN, "tank", "TANK.FP"},
        {FILEDLG_OPEN, "  tank  ", "TANK.FP"},
        {FILEDLG_OPEN, "Tank.Fp", "TANK.FP"},
        {FILEDLG_OPEN, "other", "other.fp"},
        {FILEDLG_OPEN, "sub/inner", "sub/inner.FP"},
        {FILEDLG_OPEN, "sub\\inner.fp", "sub/inner.FP"},
        {FILEDLG_SAVEAS, "neu", "neu.FP"},
        {FILEDLG_SAVEAS, "neu.fp", "neu.fp"},
        {FILEDLG_SAVEAS, "sub/../neu", "neu.FP"},
        {FILEDLG_CSOURCE, "regler", "regler.c"},
        {FILEDLG_CSOURCE, "regler.C", "regler.C"},  // either case when typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto d = open(c.mode);
        type_and_ok(*d, QString::fromUtf8(c.typed));
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), 1);
        EXPECT_EQ(d->chosen_path(), in_work(c.path));
        EXPECT_TRUE(platform_.boxes.empty());
    }
}

TEST_F(DialogFile, ErrorsKeepTheDialogOpenWithTheTypedText) {
    struct Case {
        int mode;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {FILEDLG_OPEN, "tank.txt", "Die Datei muß die Endung .FP haben."},
        {FILEDLG_OPEN, "tank.", "Die Datei muß die Endung .FP haben."},
        {FILEDLG_CSOURCE, "regler.fp", "Die Datei muß die Endung .c haben."},
        {FILEDLG_OPEN, "missing.fp", "Ungültiger Dateiname"},
        {FILEDLG_OPEN, "missing", "Ungültiger Dateiname"},
        {FILEDLG_OPEN, "nowhere/*.FP", "Ungültiger Dateiname"},
        {FILEDLG_SAVEAS, "nowhere/neu.fp", "Ungültiger Dateiname"},
        {FILEDLG_SAVEAS, "nowhere/", "Ungültiger Dateiname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform_.boxes.clear();
        auto d = open(c.mode);
        type_and_ok(*d, QString::fromUtf8(c.typed));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(edit(*d)->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(d->current_dir(), work_);
        ASSERT_EQ(platform_.boxes.size(), 1u);
        EXPECT_NE(platform_.boxes[0].text.find(c.message), std::string::npos)
            << platform_.boxes[0].text;
        EXPECT_EQ(platform_.boxes[0].owner, d->handle());
    }
}

TEST_F(DialogFile, OverwriteQuestionDefaultsToNo) {
    auto d = open(FILEDLG_SAVEAS, "tank");
    EXPECT_EQ(edit(*d)->text(), "tank.FP");
    // "tank.FP" meets the existing TANK.FP although the case differs, and the question names the
    // file as it is on disk.
    QTest::mouseClick(ok(*d), Qt::LeftButton);
    ASSERT_EQ(platform_.boxes.size(), 1u);
    const RecordedBox& box = platform_.boxes[0];
    EXPECT_EQ(box.text, "Die Datei " + in_work("TANK.FP").toStdString() +
                            " existiert bereits. Wollen Sie sie überschreiben?");
    EXPECT_EQ(box.caption, "Orbweaver");
    // The second button is the default, so pressing Return at the question does not overwrite.
    EXPECT_EQ(box.style, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    // No answer was queued, so the recorder took the default button, and No leaves the dialog
    // open.
    EXPECT_EQ(box.answer, IDNO);
    EXPECT_TRUE(d->isVisible());

    // The answer has to be queued before the click, because the question comes up and is answered
    // within it.
    platform_.answer(IDYES);
    QTest::mouseClick(ok(*d), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), 1);
    // After Yes the path carries the spelling of the existing file, so that file is replaced and
    // no second one appears beside it.
    EXPECT_EQ(d->chosen_path(), in_work("TANK.FP"));
}

TEST_F(DialogFile, OpeningAnExistingFileAsksNothing) {
    auto d = open(FILEDLG_OPEN);
    // Row 1 is TANK.FP, after other.fp; selecting a row already copies its name into the edit
    // field.
    files(*d)->setCurrentRow(1);
    EXPECT_EQ(edit(*d)->text(), "TANK.FP");
    // The double click alone ends the dialog, without the OK button.
    double_click(files(*d), 1);
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(d->chosen_path(), in_work("TANK.FP"));
    EXPECT_TRUE(platform_.boxes.empty());
}

// Texts that relist: the dialog stays, without a box, in another directory
// or with another filter.
TEST_F(DialogFile, FiltersAndDirectoriesRelist) {
    struct Case {
        int mode;
        const char* typed;
        const char* dir;  // below the temporary root
        const char* text;
        QStringList files;
    };
    const Case cases[] = {
        {FILEDLG_OPEN, "*.*", "work", "*.*", {"notes.txt", "other.fp", "README", "TANK.FP"}},
        {FILEDLG_OPEN, "*.TXT", "work", "*.TXT", {"notes.txt"}},
        {FILEDLG_OPEN, "t*", "work", "t*", {"TANK.FP"}},
        {FILEDLG_OPEN, "..", "", "*.FP", {}},
        {FILEDLG_OPEN, ".", "work", "*.FP", {"other.fp", "TANK.FP"}},
        {FILEDLG_OPEN, "sub", "work/sub", "*.FP", {"inner.FP"}},
        {FILEDLG_SAVEAS, "sub/", "work/sub", "*.FP", {"inner.FP"}},
        {FILEDLG_SAVEAS, "sub/*.*", "work/sub", "*.*", {"inner.FP"}},
        {FILEDLG_SAVEAS, "  ../work/sub/.. ", "work", "*.FP", {"other.fp", "TANK.FP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto d = open(c.mode);
        type_and_ok(*d, QString::fromUtf8(c.typed));
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(platform_.boxes.empty());
        // For ".." the case names an empty directory, which leaves a slash at the end; cleanPath
        // removes it.
        EXPECT_EQ(d->current_dir(), QDir::cleanPath(tmp_.path() + "/" + c.dir));
        EXPECT_EQ(dir_text(*d)->text(), d->current_dir());
        EXPECT_EQ(edit(*d)->text(), QString::fromUtf8(c.text));
        // The new text is selected again, ready to be typed over.
        EXPECT_EQ(edit(*d)->selectedText(), edit(*d)->text());
        EXPECT_EQ(texts(files(*d)), c.files);
    }
}

TEST_F(DialogFile, DirectoryListSelectsAndEnters) {
    auto d = open(FILEDLG_OPEN);
    dirs(*d)->setCurrentRow(1);
    // Selecting a directory only writes it in front of the pattern; the lists still show the old
    // place until it is entered.
    EXPECT_EQ(edit(*d)->text(), "sub/*.FP");
    dirs(*d)->setCurrentRow(0);
    EXPECT_EQ(edit(*d)->text(), "../*.FP");

    // The selection went back to "[..]" above, so "[sub]" is selected again before the double
    // click.
    dirs(*d)->setCurrentRow(1);
    double_click(dirs(*d), 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->current_dir(), in_work("sub"));
    EXPECT_EQ(edit(*d)->text(), "*.FP");
    EXPECT_EQ(texts(files(*d)), QStringList({"inner.FP"}));
    // The subdirectory has none of its own, so only the way up is left.
    EXPECT_EQ(texts(dirs(*d)), QStringList({"[..]"}));
}

TEST_F(DialogFile, OkNeedsMoreThanBlanks) {
    auto d = open(FILEDLG_OPEN);
    EXPECT_TRUE(ok(*d)->isEnabled());
    edit(*d)->clear();
    EXPECT_FALSE(ok(*d)->isEnabled());
    QTest::keyClicks(edit(*d), "   ");
    EXPECT_FALSE(ok(*d)->isEnabled());
    // Return must not get round the disabled button: the dialog stays open.
    QTest::keyClick(edit(*d), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    // The three blanks are still in front of it; one other character is enough.
    QTest::keyClicks(edit(*d), "t");
    EXPECT_TRUE(ok(*d)->isEnabled());
}

TEST_F(DialogFile, CancelEndsWithZero) {
    auto d = open(FILEDLG_SAVEAS, "tank");
    QTest::mouseClick(d->findChild<QPushButton*>("id2"), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), 0);
    // The name offered at the start does not count as chosen after Cancel.
    EXPECT_TRUE(d->chosen_path().isEmpty());
}

}  // namespace
