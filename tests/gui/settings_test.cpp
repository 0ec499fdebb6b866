// The settings file: the placement check, the DLL list with its gap rule,
// writing, and the frame placed from it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include "foundation/objlist.h"
#include "model/project.h"
#include "shell/frame.h"
#include "shell/settings.h"

namespace {

const QSize kScreen(1024, 768);
const QSize kMin(kFrameMinWidth, kFrameMinHeight);
constexpr int D = kPlacementDefault;

bool same(const Placement& a, const Placement& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.maximized == b.maximized;
}

std::string show(const Placement& p) {
    return placement_format(p).toStdString();
}

TEST(SettingsPlacement, ChecksEveryValueAgainstTheScreen) {
    struct Case {
        const char* text;
        Placement expected;
    };
    const Case cases[] = {
        // Too small: width and height become the minimum; maximized stays.
        // The third and fourth values are the extent the frame stored, so
        // the extent is checked, not its distance from the origin.
        {"10 20 30 40 1", {10, 20, kFrameMinWidth, kFrameMinHeight, 1}},
        // A window whose left edge lies right of its width keeps its size.
        {"500 300 400 300 0", {500, 300, 400, 300, 0}},
        {"-8 -8 1024 768 0", {-8, -8, 1024, 768, 0}},
        // Larger than the screen: at the edge with the screen's size.
        {"5000 5000 6000 6000 1", {0, 0, 1024, 768, 1}},
        {"100 50 640 480 0", {100, 50, 640, 480, 0}},
        // Exactly the screen is allowed.
        {"0 0 1024 768 0", {0, 0, 1024, 768, 0}},
        // Fewer than five numbers, or none: the window system decides.
        {"100 50 640 480", {D, D, D, D, 0}},
        {"", {D, D, D, D, 0}},
        {"links oben", {D, D, D, D, 0}},
    };
    for (const auto& c : cases) {
        const Placement p = placement_parse(QString::fromLatin1(c.text), kScreen, kMin);
        EXPECT_TRUE(same(p, c.expected)) << c.text << " -> " << show(p);
    }
}

TEST(SettingsPlacement, FrameGeometryIsLimitedToTheScreen) {
    const Placement p = placement_limit({3000, 2000, 1024, 768, 1}, kScreen);
    EXPECT_TRUE(same(p, {1024, 768, 1024, 768, 1})) << show(p);
    const Placement d = placement_limit(placement_default(), kScreen);
    EXPECT_TRUE(same(d, placement_default())) << show(d);
}

class SettingsFile : public ::testing::Test {
  protected:
    QString path() const { return dir.filePath(QStringLiteral("orbweaver.ini")); }
    void write(const char* text) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList keys(const char* group) {
        QSettings s(path(), QSettings::IniFormat);
        s.beginGroup(QString::fromLatin1(group));
        return s.childKeys();
    }
    QString value(const char* key) {
        return QSettings(path(), QSettings::IniFormat).value(QString::fromLatin1(key)).toString();
    }
    QTemporaryDir dir;
};

TEST_F(SettingsFile, NoFileGivesTheDefaults) {
    const SettingsData data = settings_load(path(), kScreen, kMin);
    EXPECT_TRUE(same(data.placement, placement_default()));
    EXPECT_TRUE(data.dlls.isEmpty());
}

TEST_F(SettingsFile, AGapInTheListHidesTheEntriesBehindIt) {
    write("[ORB]\nWindow=10 20 30 40 1\n[DLLs]\nNumDLLs=3\nDLL0=/opt/a.so\nDLL2=/opt/c.so\n");
    SettingsData data = settings_load(path(), kScreen, kMin);
    EXPECT_EQ(data.dlls, QStringList{QStringLiteral("/opt/a.so")});
    EXPECT_EQ(data.placement.maximized, 1);
    // The next write stores what was loaded, and only that.
    ASSERT_TRUE(settings_store(path(), data));
    EXPECT_EQ(value("DLLs/NumDLLs"), QStringLiteral("1"));
    EXPECT_EQ(keys("DLLs"), (QStringList{QStringLiteral("DLL0"), QStringLiteral("NumDLLs")}));
}

TEST_F(SettingsFile, AnEmptyEntryEndsTheListAndACountTooLargeIsHarmless) {
    write("[DLLs]\nNumDLLs=9\nDLL0=/opt/a.so\nDLL1=/opt/b.so\nDLL2=\nDLL3=/opt/d.so\n");
    EXPECT_EQ(settings_load(path(), kScreen, kMin).dlls,
              (QStringList{QStringLiteral("/opt/a.so"), QStringLiteral("/opt/b.so")}));
}

TEST_F(SettingsFile, AnEmptyListLeavesOnlyTheCount) {
    write("[DLLs]\nNumDLLs=2\nDLL0=/opt/a.so\nDLL1=/opt/b.so\n[Other]\nKeep=1\n");
    ASSERT_TRUE(settings_store(path(), {{1, 2, 300, 400, 0}, {}}));
    EXPECT_EQ(keys("DLLs"), QStringList{QStringLiteral("NumDLLs")});
    EXPECT_EQ(value("DLLs/NumDLLs"), QStringLiteral("0"));
    EXPECT_EQ(value("ORB/Window"), QStringLiteral("1 2 300 400 0"));
    EXPECT_EQ(value("Other/Keep"), QStringLiteral("1"));
}

TEST_F(SettingsFile, PathsWithCommasAndUmlautsComeBackAsWritten) {
    const QStringList dlls = {QString::fromUtf8("/opt/kanäle, neu/a.so"), QStringLiteral("/b.so")};
    ASSERT_TRUE(settings_store(path(), {placement_default(), dlls}));
    EXPECT_EQ(settings_load(path(), kScreen, kMin).dlls, dlls);
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeFailsTheWrite) {
    write("x");
    const QString below_a_file = path() + QStringLiteral("/orbweaver.ini");
    EXPECT_FALSE(settings_store(below_a_file, {placement_default(), {}}));
}

// "ShowActivity" of "[ORB]": the user's choice of marking the firing
// grades, 1 or 0; anything else is no choice. A store writes a choice and
// leaves the key alone without one.
TEST_F(SettingsFile, TheChoiceOfShowingTheActivityIsReadAndWritten) {
    const struct Case {
        const char* file;
        int loaded;
        const char* stored;  // after storing what was loaded
    } cases[] = {
        {"[ORB]\nShowActivity=1\n", 1, "1"},
        {"[ORB]\nShowActivity= 0 \n", 0, "0"},
        {"[ORB]\nShowActivity=ja\n", kShowActivityUnset, "ja"},
        {"[ORB]\nShowActivity=2\n", kShowActivityUnset, "2"},
        {"[ORB]\nShowActivity=\n", kShowActivityUnset, ""},
        {"[ORB]\nWindow=1 2 300 400 0\n", kShowActivityUnset, ""},
        {"", kShowActivityUnset, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file);
        const SettingsData data = settings_load(path(), kScreen, kMin);
        EXPECT_EQ(data.show_activity, c.loaded);
        ASSERT_TRUE(settings_store(path(), data));
        EXPECT_EQ(value("ORB/ShowActivity").trimmed(), QString::fromLatin1(c.stored));
    }
    for (const int choice : {1, 0}) {
        SettingsData data{placement_default(), {}};
        data.show_activity = choice;
        ASSERT_TRUE(settings_store(path(), data));
        EXPECT_EQ(settings_load(path(), kScreen, kMin).show_activity, choice);
    }
}

// Values written by hand are read and written back verbatim, and the lines
// the program does not own stay.
TEST_F(SettingsFile, HandWrittenValuesSurviveALoadAndAStore) {
    write(
        "; meine Einstellungen\n[ORB]\nWindow=10 20 300 400 0\n\n[DLLs]\nNumDLLs=3\n"
        "DLL0=C:\\ORB\\CHAN.DLL\nDLL1=/opt/a;b, c.so\nDLL2=/opt/kanäle/ü.so\n"
        "[Fremd]\nSchlüssel=\\wert;rest\n");
    const SettingsData data = settings_load(path(), kScreen, kMin);
    EXPECT_EQ(data.dlls,
              (QStringList{QStringLiteral("C:\\ORB\\CHAN.DLL"), QStringLiteral("/opt/a;b, c.so"),
                           QString::fromUtf8("/opt/kanäle/ü.so")}));
    ASSERT_TRUE(settings_store(path(), data));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(),
              "; meine Einstellungen\n[ORB]\nWindow=10 20 300 400 0\n\n"
              "[Fremd]\nSchlüssel=\\wert;rest\n"
              "[DLLs]\nNumDLLs=3\nDLL0=C:\\ORB\\CHAN.DLL\nDLL1=/opt/a;b, c.so\n"
              "DLL2=/opt/kanäle/ü.so\n");
}

// A settings file that is no regular file is neither read (a pipe nobody
// writes to would block the start) nor written (a link to a device would
// overwrite it); a FIFO stands in for the device.
TEST_F(SettingsFile, ASettingsFileThatIsNoRegularFileIsIgnoredWithAWarning) {
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(fifo, path()));
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& file : {path(), fifo, folder}) {
        SCOPED_TRACE(file.toStdString());
        testing::internal::CaptureStderr();
        const SettingsData data = settings_load(file, kScreen, kMin);
        EXPECT_FALSE(settings_store(file, {{1, 2, 300, 400, 0}, {QStringLiteral("/a.so")}}));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(same(data.placement, placement_default()));
        EXPECT_TRUE(data.dlls.isEmpty());
        EXPECT_NE(err.find(file.toStdString() + ": not a regular file; the defaults are used"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("the settings are not saved"), std::string::npos) << err;
    }
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    struct stat st {};
    ASSERT_EQ(stat(fifo.toUtf8().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST(SettingsPlacement, AnOriginWithNothingOnAScreenIsReplacedByTheDefault) {
    const QList<QRect> two = {QRect(0, 0, 1024, 740), QRect(1024, 0, 1280, 1024)};
    struct Case {
        Placement stored;
        Placement expected;
    };
    const Case cases[] = {
        {{-100000, -100000, 800, 600, 0}, {D, D, 800, 600, 0}},
        {{100000, 50, 800, 600, 1}, {D, D, 800, 600, 1}},
        {{50, 740, 800, 600, 0}, {D, D, 800, 600, 0}},  // below the first, beside the second
        {{-790, -590, 800, 600, 0}, {-790, -590, 800, 600, 0}},  // a corner shows
        {{2000, 900, 800, 600, 0}, {2000, 900, 800, 600, 0}},    // on the second screen
        {{-5000, 10, D, D, 0}, {D, D, D, D, 0}},
        {{10, 10, D, D, 0}, {10, 10, D, D, 0}},
        {placement_default(), placement_default()},
    };
    for (const Case& c : cases) {
        const Placement p = placement_keep_visible(c.stored, two);
        EXPECT_TRUE(same(p, c.expected)) << show(c.stored) << " -> " << show(p);
    }
    const Placement far = {-100000, -100000, 800, 600, 0};
    EXPECT_TRUE(same(placement_keep_visible(far, {}), far));
}

// The process-wide settings through XDG_CONFIG_HOME, which the test
// program points at a temporary folder.
TEST(SettingsProcess, ReadAtStartWrittenAtEnd) {
    const QString file = settings_file_path();
    ASSERT_TRUE(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QFile::remove(file);
    ASSERT_TRUE(settings_store(
        file, {{40, 30, 500, 400, 0}, {QStringLiteral("/opt/a.so"), QStringLiteral("/opt/b.so")}}));
    settings_read(kScreen);
    EXPECT_TRUE(same(window_placement, {40, 30, 500, 400, 0}));
    ASSERT_EQ(objlist_count(dll_registry), 2);
    EXPECT_STREQ(static_cast<char*>(objlist_first(dll_registry)), "/opt/a.so");

    objlist_clear_all(dll_registry);
    window_placement.maximized = 1;
    EXPECT_TRUE(settings_write());
    EXPECT_EQ(dll_registry, nullptr);
    const SettingsData back = settings_load(file, kScreen, kMin);
    EXPECT_TRUE(back.dlls.isEmpty());
    EXPECT_EQ(back.placement.maximized, 1);
    QFile::remove(file);
}

TEST(SettingsFrame, PlacementDecidesHowTheFrameOpens) {
    Project* project = project_create();
    for (const char* text : {"10 20 30 40 1", "5000 5000 6000 6000 1"}) {
        SCOPED_TRACE(text);
        Frame frame(project);
        frame.show_with_placement(placement_parse(QString::fromLatin1(text), kScreen, kMin),
                                  kScreen);
        EXPECT_TRUE(frame.isMaximized());
        // The size it goes back to lies within the screen.
        EXPECT_LE(window_placement.left + window_placement.width, kScreen.width());
        EXPECT_LE(window_placement.top + window_placement.height, kScreen.height());
        EXPECT_GE(window_placement.width, kFrameMinWidth);
        EXPECT_EQ(window_placement.maximized, 1);
    }
    {
        Frame frame(project);
        frame.show_with_placement(placement_default(), kScreen);
        EXPECT_FALSE(frame.isMaximized());
        EXPECT_TRUE(frame.isVisible());
        EXPECT_LE(frame.width(), kScreen.width());
    }
    project_free(project);
}

}  // namespace
