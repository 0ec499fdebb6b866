// "DLL Verwaltung" driven by keys and clicks: registering, the refusals and
// their boxes, listing directories, the focus groups, OK and "Abbrechen".

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "channels/channel_registry.h"
#include "dialog_script.h"
#include "foundation/errors.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "shell/dll_registry_dialog.h"
#include "shell/settings.h"
#include "support/recording_platform.h"

// Works the library dialog against a small temporary directory tree and the global dll_registry.
// Most tests get a shown, active dialog from open(), type into the name field or click list rows,
// and read back the lists, the current directory and the boxes recorded by the platform. The last
// test goes through edit_dll_registry instead, which runs the dialog modally, so a DialogScript
// has to be set up before the call. TearDown destroys the registry because it is global and would
// otherwise carry over into the next test.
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

class DllRegistry : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        QDir root(tmp_.path());
        ASSERT_TRUE(root.mkpath("work/sub"));
        // Upper and lower case, a foreign extension and a subdirectory with its own files: enough
        // to tell sorting, pattern and directory changes apart. The files stay empty, as the tests
        // use only their names.
        for (const char* name : {"work/Tank.so", "work/csv.so", "work/notes.txt",
                                 "work/sub/inner.so", "work/sub/inner.txt"}) {
            QFile file(root.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Cleaned so that it compares equal to the dialog's paths and takes "/name" appended
        // directly.
        work_ = QDir::cleanPath(root.filePath("work"));
    }
    void TearDown() override {
        objlist_destroy_all(dll_registry);
        dll_registry = nullptr;
    }

    std::unique_ptr<DllRegistryDialog> open(const QStringList& entries = {}) {
        auto d = std::make_unique<DllRegistryDialog>(nullptr, entries, work_);
        d->show();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
    static QLineEdit* name(DllRegistryDialog& d) { return find_control<QLineEdit>(&d, 201); }
    static QListWidget* files(DllRegistryDialog& d) {
        return d.findChild<QListWidget*>("id201_list");
    }
    static QListWidget* dirs(DllRegistryDialog& d) { return find_control<QListWidget>(&d, 203); }
    static QListWidget* registered(DllRegistryDialog& d) {
        return find_control<QListWidget>(&d, 204);
    }
    static QPushButton* button(DllRegistryDialog& d, int id) {
        return find_control<QPushButton>(&d, id);
    }
    // A double click as the mouse gives it, ending with the release that
    // QTest's double click on a widget leaves out.
    static void double_click(QWidget* list, QPoint at) {
        QTest::mouseDClick(list, Qt::LeftButton, {}, at);
        QTest::mouseRelease(list, Qt::LeftButton, {}, at);
    }
    static void type_and_add(DllRegistryDialog& d, const QString& text) {
        name(d)->setFocus();
        name(d)->clear();
        QTest::keyClicks(name(d), text);
        QTest::keyClick(name(d), Qt::Key_Return);  // "&Zufügen" is the default
    }

    RecordingPlatform platform_;
    QTemporaryDir tmp_;
    QString work_;
};

TEST_F(DllRegistry, OpensOnThePatternWithTheLibrariesOfTheDirectory) {
    auto d = open({"/opt/a.so"});
    EXPECT_EQ(d->windowTitle(), "DLL Verwaltung");
    EXPECT_EQ(name(*d)->text(), "*.so");
    EXPECT_EQ(name(*d)->maxLength(), 96);
    // "csv.so" before "Tank.so" shows an order that ignores case; by character codes the capital T
    // would come first. The text file fails the pattern, and the subdirectory's library is not
    // listed.
    EXPECT_EQ(texts(files(*d)), QStringList({"csv.so", "Tank.so"}));
    EXPECT_EQ(texts(dirs(*d)), QStringList({"[..]", "[sub]"}));
    EXPECT_EQ(find_control<QLabel>(d.get(), 202)->text(), work_);
    // An entry passed in is shown as given; the test creates no file for it.
    EXPECT_EQ(texts(registered(*d)), QStringList({"/opt/a.so"}));
    EXPECT_TRUE(button(*d, 205)->isDefault());
    EXPECT_FALSE(button(*d, 206)->isEnabled());
}

TEST_F(DllRegistry, ANameInAnotherCaseRegistersOnce) {
    auto d = open();
    type_and_add(*d, "TANK.SO");
    // The entry takes the spelling found on disk, not the one typed, which is what lets a second
    // spelling be recognised as the same library.
    EXPECT_EQ(texts(registered(*d)), QStringList({work_ + "/Tank.so"}));
    EXPECT_EQ(name(*d)->text(), "*.so");
    EXPECT_TRUE(platform_.boxes.empty());

    type_and_add(*d, "Tank.So");
    EXPECT_EQ(texts(registered(*d)), QStringList({work_ + "/Tank.so"}));
    ASSERT_EQ(platform_.boxes.size(), 1u);
    // The box quotes the name as typed the second time, not the registered path.
    EXPECT_EQ(platform_.boxes[0].text, error_text(kErrRegistered, ERR_CTX_NONE, "Tank.So"));
    EXPECT_EQ(platform_.boxes[0].owner, d->handle());
    EXPECT_TRUE(d->isVisible());
}

TEST_F(DllRegistry, ADoubleClickOnAFileRegistersIt) {
    auto d = open();
    const QPoint at = files(*d)->visualItemRect(files(*d)->item(0)).center();
    QTest::mouseClick(files(*d)->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(name(*d)->text(), "csv.so");
    double_click(files(*d)->viewport(), at);
    EXPECT_EQ(texts(registered(*d)), QStringList({work_ + "/csv.so"}));
}

TEST_F(DllRegistry, RefusalsShowTheirBoxAndKeepTheDialogOpen) {
    struct Case {
        const char* typed;
        std::string box;
    };
    const Case cases[] = {
        {"notes.txt", error_text(kErrWrongExtension, ERR_CTX_NONE, "so")},
        {"nothere", error_text(kErrFileName, ERR_CTX_NONE, "nothere")},
        {"sub/nothere/*.so", error_text(kErrFileName, ERR_CTX_NONE, "sub/nothere/*.so")},
    };
    auto d = open();
    // One dialog serves all cases, so a refusal also has to leave it fit for the next entry. The
    // first name exists but has the wrong extension, the second matches nothing, the third has a
    // good pattern behind a missing directory.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so that the count of one below speaks for this entry alone.
        platform_.boxes.clear();
        type_and_add(*d, c.typed);
        ASSERT_EQ(platform_.boxes.size(), 1u);
        EXPECT_EQ(platform_.boxes[0].text, c.box);
        EXPECT_TRUE(texts(registered(*d)).isEmpty());
        EXPECT_EQ(d->current_dir(), work_);
        EXPECT_TRUE(d->isVisible());
    }
}

TEST_F(DllRegistry, TypedDirectoriesAndPatternsAreListed) {
    auto d = open();
    type_and_add(*d, "sub");
    EXPECT_EQ(d->current_dir(), work_ + "/sub");
    EXPECT_EQ(texts(files(*d)), QStringList({"inner.so"}));
    EXPECT_EQ(name(*d)->text(), "*.so");

    type_and_add(*d, "../sub/*.txt");
    EXPECT_EQ(d->pattern(), "*.txt");
    EXPECT_EQ(name(*d)->text(), "*.txt");
    EXPECT_EQ(texts(files(*d)), QStringList({"inner.txt"}));

    // A directory row puts itself and the pattern into the name; a double
    // click lists it.
    dirs(*d)->setCurrentRow(0);
    EXPECT_EQ(name(*d)->text(), "../*.txt");
    const QPoint at = dirs(*d)->visualItemRect(dirs(*d)->item(0)).center();
    QTest::mouseClick(dirs(*d)->viewport(), Qt::LeftButton, {}, at);
    double_click(dirs(*d)->viewport(), at);
    EXPECT_EQ(d->current_dir(), work_);
    EXPECT_EQ(texts(files(*d)), QStringList({"notes.txt"}));
    EXPECT_TRUE(platform_.boxes.empty());
}

TEST_F(DllRegistry, TheFocusChoosesTheButtonOfItsGroup) {
    auto d = open({"/opt/a.so"});
    registered(*d)->setFocus();
    EXPECT_TRUE(button(*d, 206)->isEnabled());
    EXPECT_TRUE(button(*d, 206)->isDefault());
    EXPECT_FALSE(button(*d, 205)->isEnabled());

    dirs(*d)->setFocus();
    EXPECT_TRUE(button(*d, 205)->isEnabled());
    EXPECT_TRUE(button(*d, 205)->isDefault());
    EXPECT_FALSE(button(*d, 206)->isEnabled());

    // OK belongs to neither group: it takes over as default, and the add button is switched off.
    button(*d, 1)->setFocus();
    EXPECT_FALSE(button(*d, 205)->isEnabled());
    EXPECT_TRUE(button(*d, 1)->isDefault());
    EXPECT_FALSE(button(*d, 205)->isDefault());
}

TEST_F(DllRegistry, RemovingNeedsASelection) {
    auto d = open({"/opt/a.so", "/opt/b.so"});
    registered(*d)->setFocus();
    QTest::mouseClick(button(*d, 206), Qt::LeftButton);
    EXPECT_EQ(platform_.beeps, 1);
    EXPECT_EQ(texts(registered(*d)).size(), 2);

    const QPoint at = registered(*d)->visualItemRect(registered(*d)->item(0)).center();
    QTest::mouseClick(registered(*d)->viewport(), Qt::LeftButton, {}, at);
    double_click(registered(*d)->viewport(), at);
    EXPECT_EQ(texts(registered(*d)), QStringList({"/opt/b.so"}));
}

TEST_F(DllRegistry, OkReplacesTheRegistryAndCancelKeepsIt) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Abbrechen");
        objlist_destroy_all(dll_registry);
        // Built anew on each pass, as the OK pass swaps the registry for another; the old one is
        // destroyed just before.
        dll_registry = channel_registry_create({"/opt/a.so", "/opt/b.so"});
        DialogScript script;
        // Runs from the event loop inside edit_dll_registry below. It may capture by reference
        // because that call returns only after the dialog is closed, while these locals still
        // exist.
        script.then([&](QDialog* dialog) {
            auto* d = static_cast<DllRegistryDialog*>(dialog);
            registered(*d)->setCurrentRow(0);
            // Setting the row does not move the focus, so the button may still be disabled, and
            // click() does nothing on a disabled button. The add button below is enabled by hand
            // for the same reason.
            button(*d, 206)->setEnabled(true);
            button(*d, 206)->click();
            name(*d)->setText(work_ + "/csv.so");
            button(*d, 205)->setEnabled(true);
            button(*d, 205)->click();
            button(*d, ok ? 1 : 2)->click();
        });
        edit_dll_registry(nullptr);
        // The kept entry comes first and the new one after it. With "Abbrechen" the same removal
        // and addition happened in the dialog, yet the registry must still hold its two original
        // paths.
        const std::vector<std::string> expected =
            ok ? std::vector<std::string>{"/opt/b.so", (work_ + "/csv.so").toStdString()}
               : std::vector<std::string>{"/opt/a.so", "/opt/b.so"};
        EXPECT_EQ(channel_registry_paths(dll_registry), expected);
    }
}

TEST_F(DllRegistry, StartsInTheFolderOfTheProjectsFile) {
    Project* project = project_create();
    ASSERT_TRUE(project_new(project, "", "", ""));
    const QString here = QDir::cleanPath(QDir::currentPath());
    struct Case {
        const char* name;
        QString file;  // the project's file, empty: never saved
        QString start;
    };
    const Case cases[] = {
        {"saved beside its libraries", work_ + "/Tank.FP", work_},
        {"saved in a subfolder", work_ + "/sub/Tank.FP", work_ + "/sub"},
        {"never saved", QString(), here},
        {"saved in a folder since removed", work_ + "/weg/Alt.FP", here},
        {"no project", QString(), here},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project->info->directory[0] = '\0';
        if (!c.file.isEmpty()) {
            ASSERT_TRUE(project_set_file(project, c.file.toUtf8().constData()));
        }
        QString start;
        DialogScript script;
        script.then([&](QDialog* dialog) {
            start = static_cast<DllRegistryDialog*>(dialog)->current_dir();
            dialog->reject();
        });
        const bool none = std::string(c.name) == "no project";
        edit_dll_registry(nullptr, none ? nullptr : project);
        EXPECT_EQ(start, c.start);
    }
    project_free(project);
}

}  // namespace
