// The project dialog on a small project: filling, the modified flag, the
// limits and the character set of its fields, OK and Cancel, and the
// dialog of a new project.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "model/project.h"
#include "shell/project_dialog.h"
#include "support/recording_platform.h"

// Drives the project dialog through its child widgets and checks what reaches the project's info
// and the global modified flag. The fixture sets today's date and format, builds a project with a
// file name and an older start date, and clears the flag last, so a test body starts with a known
// project and an unset flag. Controls are found by object name, "id" plus a number; a test edits
// them by key events or setters, clicks button 1 for OK or 2 for Cancel, then compares the
// dialog's result and the project's strings. Dialogs in the test bodies are shown without a modal
// loop, so control returns to the test at once.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Types any text, one key event per character (QTest's key clicks take
// ASCII only).
void type(QWidget* w, const QString& text) {
    // The key code stays unknown, so only the event's text can produce the character. sendEvent
    // delivers synchronously, which means the field holds its final text when this returns. The
    // loop runs over 16-bit units: a character beyond that range arrives as two events with half a
    // surrogate pair in each.
    w->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

class DialogProject : public ::testing::Test {
  protected:
    void SetUp() override {
        // With this date and format the tests expect " 5.03.1992": the day padded with a blank,
        // the month with a zero.
        const CalendarDate today{1992, 3, 5};
        const IntlDateFormat format{1, '.'};
        today_set_date(&today);
        today_set_format(&format);
        project_ = project_create();
        ASSERT_NE(project_, nullptr);
        // The description takes the file's line break, \r\n, so that the tests can see it become
        // \n in the field and \r\n again on OK.
        ASSERT_EQ(project_new(project_, "Füllstand\r\nzweite Zeile", "Maier", "Labor"), 1);
        // The dialog's name field is expected to show this path's base name without the extension,
        // "TANK".
        ASSERT_EQ(project_set_file(project_, "/home/fuzzy/TANK.FP"), 1);
        // Differs from today on purpose: a start date that the dialog wrongly replaced with
        // today's would show up. It is written straight into the info, as the calls above take no
        // date.
        std::strcpy(project_->info->start_date, " 1.02.1991");
        // Comes last, so that nothing the setup calls do to the flag counts as an edit in the
        // test.
        clear_modified();
    }
    void TearDown() override {
        project_free(project_);
        // Date and format are not held by the fixture, so they are set back to null here and do
        // not stay in force for tests that follow.
        today_set_date(nullptr);
        today_set_format(nullptr);
    }

    template <typename T>
    static T* field(ProjectDialog& d, int id) {
        // Yields null when the child is missing or is not a T; text() relies on that to find out
        // which kind of control an id has.
        return d.findChild<T*>(QStringLiteral("id%1").arg(id));
    }
    static QString text(ProjectDialog& d, int id) {
        if (auto* label = field<QLabel>(d, id)) {
            return label->text();
        }
        if (auto* edit = field<QLineEdit>(d, id)) {
            return edit->text();
        }
        // Last resort after label and line edit. The result is used unchecked, so the id must
        // belong to one of the three kinds.
        return field<QPlainTextEdit>(d, id)->toPlainText();
    }
    static void click(ProjectDialog& d, int id) {
        QTest::mouseClick(field<QPushButton>(d, id), Qt::LeftButton);
    }

    RecordingPlatform platform_;
    Project* project_ = nullptr;
};

TEST_F(DialogProject, FillsWithoutMarkingModified) {
    ProjectDialog d(nullptr, project_, false);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Projekt");
    EXPECT_EQ(text(d, 10), "TANK");
    EXPECT_EQ(text(d, 11), "Füllstand\nzweite Zeile");
    EXPECT_EQ(text(d, 12), "Maier");
    EXPECT_EQ(text(d, 13), "Labor");
    EXPECT_EQ(text(d, 14), " 1.02.1991");
    EXPECT_EQ(text(d, 15), "05.03.1992");
    EXPECT_EQ(field<QPushButton>(d, 2)->text(), "Abbrechen");
    EXPECT_EQ(get_modified(), 0);
}

TEST_F(DialogProject, EveryEditMarksModified) {
    for (int id : {11, 12, 13}) {
        SCOPED_TRACE(id);
        // Cleared on each pass before the dialog is built, so a 1 below can come only from the
        // field under test.
        clear_modified();
        ProjectDialog d(nullptr, project_, false);
        d.show();
        // Looked up as a plain QWidget because 11 is a multi-line edit while 12 and 13 are line
        // edits.
        QWidget* w = field<QWidget>(d, id);
        w->setFocus();
        QTest::keyClicks(w, "x");
        EXPECT_EQ(get_modified(), 1);
    }
}

TEST_F(DialogProject, OkCopiesTheTextsBackCancelLeavesThem) {
    {
        // Cancel goes first, on the untouched project, and its dialog is destroyed at the end of
        // the block before the second one opens on the same data.
        ProjectDialog d(nullptr, project_, false);
        d.show();
        field<QLineEdit>(d, 12)->setText("Schulz");
        field<QPlainTextEdit>(d, 11)->setPlainText("a\nb");
        click(d, 2);
        EXPECT_EQ(d.result(), 0);
        EXPECT_STREQ(project_->info->author, "Maier");
        EXPECT_STREQ(project_->info->description, "Füllstand\r\nzweite Zeile");
    }
    ProjectDialog d(nullptr, project_, false);
    d.show();
    field<QLineEdit>(d, 12)->setText("Schulz");
    // An emptied field must overwrite "Labor" with an empty string, not be taken as "no change".
    field<QLineEdit>(d, 13)->clear();
    field<QPlainTextEdit>(d, 11)->setPlainText("a\nb");
    click(d, 1);
    EXPECT_EQ(d.result(), 1);
    EXPECT_STREQ(project_->info->author, "Schulz");
    EXPECT_STREQ(project_->info->department, "");
    EXPECT_STREQ(project_->info->description, "a\r\nb");  // the file's line breaks
    EXPECT_STREQ(project_->info->name, "TANK");
    EXPECT_STREQ(project_->info->start_date, " 1.02.1991");
}

// What the fields refuse: characters beyond their limit (the description
// counts a line break as the two characters it takes in the file) and
// characters a project file cannot hold.
TEST_F(DialogProject, FieldsKeepToTheirLimitsAndCharacterSet) {
    ProjectDialog d(nullptr, project_, false);
    d.show();
    auto* author = field<QLineEdit>(d, 12);
    auto* department = field<QLineEdit>(d, 13);
    auto* description = field<QPlainTextEdit>(d, 11);
    EXPECT_EQ(author->maxLength(), 79);
    EXPECT_EQ(department->maxLength(), 79);

    author->clear();
    type(author, QString::fromUtf8("Zoë € ☃ Ω „ok“"));
    // The snowman and the omega are dropped one by one while the blanks around them stay, which
    // leaves three blanks after the euro sign.
    EXPECT_EQ(author->text(), QString::fromUtf8("Zoë €   „ok“"));
    department->clear();
    department->setFocus();
    QTest::keyClicks(department, QString(100, 'd'));
    EXPECT_EQ(department->text(), QString(79, 'd'));

    description->clear();
    description->insertPlainText(QString(300, 'x'));
    EXPECT_EQ(description->toPlainText(), QString(239, 'x'));
    description->clear();
    description->insertPlainText(QString(100, 'a') + "\n" + QString(200, 'b'));
    // 100 letters, 2 for the line break and 137 letters make 239, so the last 63 of the 200 are
    // cut.
    EXPECT_EQ(description->toPlainText(), QString(100, 'a') + "\n" + QString(137, 'b'));
    description->clear();
    description->insertPlainText(QString::fromUtf8("Tür ☃ ω ‰"));
    EXPECT_EQ(description->toPlainText(), QString::fromUtf8("Tür   ‰"));
    // Typing in the middle of a full text drops what was typed, not the end.
    description->setPlainText(QString(239, 'x'));
    QTextCursor cursor = description->textCursor();
    cursor.setPosition(10);
    description->setTextCursor(cursor);
    description->setFocus();
    // The letter differs from the filling, so a typed character that pushed out an old one would
    // be visible.
    QTest::keyClicks(description, "yy");
    EXPECT_EQ(description->toPlainText(), QString(239, 'x'));

    click(d, 1);
    EXPECT_STREQ(project_->info->author, "Zoë €   „ok“");
    // strlen counts bytes. Both texts are plain ASCII by now, so bytes and characters agree.
    EXPECT_EQ(std::strlen(project_->info->department), 79u);
    EXPECT_EQ(std::strlen(project_->info->description), 239u);
}

// The description does not want Enter: Enter (either key, with Shift too)
// presses OK, and only Ctrl+Enter starts a new line.
TEST_F(DialogProject, EnterInTheDescriptionPressesOk) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Return, Qt::ShiftModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false},
    };
    // The project is shared by all cases. Those with Ctrl leave their dialog without OK, so the
    // added line break does not reach the project and the next case finds the original
    // description.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
        clear_modified();
        ProjectDialog d(nullptr, project_, false);
        d.show();
        auto* description = field<QPlainTextEdit>(d, 11);
        description->setFocus();
        description->moveCursor(QTextCursor::End);
        QTest::keyClick(description, c.key, c.modifiers);
        EXPECT_EQ(d.isVisible(), !c.closes);
        EXPECT_EQ(d.result(), c.closes ? 1 : 0);
        // OK alone is no edit and leaves the flag at 0, whereas the line break from Ctrl+Enter is
        // one.
        EXPECT_EQ(get_modified(), c.closes ? 0 : 1);
        if (c.closes) {
            EXPECT_STREQ(project_->info->description, "Füllstand\r\nzweite Zeile");
        } else {
            EXPECT_EQ(description->toPlainText(), "Füllstand\nzweite Zeile\n");
        }
    }
}

// A text read from a file comes back unchanged whatever bytes it holds, the
// five Windows-1252 leaves undefined included; what is typed or pasted
// keeps to what a file can store, characters beyond 16 bits too (a pasted
// undefined one is stored as its byte).
TEST_F(DialogProject, StoredTextsSurviveTheDialogTypedOnesKeepToTheFile) {
    const char* stored = "a\u0081b\u008Dc\u008Fd\u0090e\u009D";
    // Written directly into the info, past the fields' filter, the way a text from a file gets
    // there.
    text_set(project_->info->author, stored, kAuthorChars);
    text_set(project_->info->description, stored, kDescriptionChars);
    {
        ProjectDialog d(nullptr, project_, false);
        d.show();
        EXPECT_EQ(get_modified(), 0);
        click(d, 1);
        EXPECT_STREQ(project_->info->author, stored);
        EXPECT_STREQ(project_->info->description, stored);
    }
    ProjectDialog d(nullptr, project_, false);
    d.show();
    auto* author = field<QLineEdit>(d, 12);
    auto* description = field<QPlainTextEdit>(d, 11);
    author->clear();
    type(author, QString::fromUtf8("x😀y\u0080z"));
    // Windows-1252 uses byte 0x80 for the euro sign, so the code point U+0080 has no byte of its
    // own and is refused, as are both halves of the emoji.
    EXPECT_EQ(author->text(), "xyz");
    description->clear();
    description->insertPlainText(QString::fromUtf8("Öl 😀 \u0080\u009D"));
    EXPECT_EQ(description->toPlainText(), QString::fromUtf8("Öl  \u009D"));
    // Ö, l, two blanks and U+009D are five characters; the cursor must stand after what was kept,
    // not where the longer inserted text would have ended.
    EXPECT_EQ(description->textCursor().position(), 5);
}

// A new project comes either torn down (the dialog makes the info) or with
// the fresh info of project_new (the dialog fills it in).
TEST_F(DialogProject, NewProjectGetsTheDialogsValuesEvenOnCancel) {
    struct Case {
        bool made_before;
        int button;
        int result;
        const char* author;
    };
    const Case cases[] = {
        {false, 1, 1, "Neumann"},
        {false, 2, 0, ""},
        {true, 1, 1, "Neumann"},
        {true, 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.made_before << " " << c.button);
        ASSERT_EQ(KillProject(project_), 1);
        if (c.made_before) {
            ASSERT_EQ(project_new(project_, "", "", ""), 1);
        }
        clear_modified();
        ProjectDialog d(nullptr, project_, true);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Neues Projekt");
        for (int id : {10, 11, 12, 13}) {
            EXPECT_EQ(text(d, id), "");
        }
        EXPECT_EQ(text(d, 14), "05.03.1992");
        EXPECT_EQ(text(d, 15), "05.03.1992");
        EXPECT_EQ(get_modified(), 0);
        field<QLineEdit>(d, 12)->setText("Neumann");
        click(d, c.button);
        EXPECT_EQ(d.result(), c.result);
        ASSERT_NE(project_->info, nullptr);
        EXPECT_STREQ(project_->info->author, c.author);
        EXPECT_STREQ(project_->info->name, "");
        EXPECT_STREQ(project_->info->description, "");
        EXPECT_STREQ(project_->info->start_date, "05.03.1992");
        EXPECT_STREQ(project_->info->last_edit_date, "05.03.1992");
        EXPECT_NE(project_->variables, nullptr);
        EXPECT_NE(project_->rule_sets, nullptr);
    }
}

TEST_F(DialogProject, NothingToShowWithoutAProject) {
    ASSERT_EQ(KillProject(project_), 1);
    // Both calls must return 0 without opening a dialog, once for a project that was torn down and
    // once for none at all.
    EXPECT_EQ(project_dialog(nullptr, project_, false), 0);
    EXPECT_EQ(project_dialog(nullptr, nullptr, true), 0);
}

}  // namespace
