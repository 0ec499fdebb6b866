// What "&Zufügen" makes of a typed text, on a small directory tree.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "shell/dll_add_rule.h"

// GoogleTest finds PrintTo through the namespace of the argument's type. QString's is the global
// one, so this has to stay outside the unnamed namespace below.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class DllAddRule : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        QDir root(tmp_.path());
        ASSERT_TRUE(root.mkpath("work/sub"));
        // The 100-character name makes the path of deep.so too long for an entry. The file itself
        // exists, so the bad_name expected for it comes from the length, not from a missing file.
        ASSERT_TRUE(root.mkpath("work/" + QString(100, 'd')));
        for (const QString& name :
             {QString("work/Chan.so"), QString("work/other.so"), QString("work/notes.txt"),
              QString("work/sub/inner.so"), "work/" + QString(100, 'd') + "/deep.so"}) {
            QFile file(root.filePath(name));
            // Opening for writing creates the file, and it stays empty: the tests need only its
            // name and place. The directories have to be there first, as open() does not make
            // them.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        work_ = QDir::cleanPath(root.filePath("work"));
    }

    QTemporaryDir tmp_;
    QString work_;
};

TEST_F(DllAddRule, TypedTextsAndWhatTheyDo) {
    using K = DllAddResult;
    // path_or_dir is compared with the result's path for add and registered, and with its dir for
    // list, where pattern is checked too. The other kinds use neither, so their rows leave both
    // empty.
    struct Case {
        QString typed;
        DllAddResult::Kind kind;
        QString path_or_dir;  // below the work directory
        QString pattern;
    };
    const Case cases[] = {
        // Found without regard to case, kept as the file system spells it.
        {"CHAN.SO", K::add, "Chan.so", ""},
        {"  chan.so  ", K::add, "Chan.so", ""},
        {"sub/INNER.so", K::add, "sub/inner.so", ""},
        {"other.so", K::registered, "other.so", ""},
        {"OTHER.SO", K::registered, "other.so", ""},
        {"notes.txt", K::wrong_extension, "", ""},
        {"sub", K::list, "sub", "*.so"},
        {"sub/", K::list, "sub", "*.so"},
        {"sub/*.txt", K::list, "sub", "*.txt"},
        {"sub\\*.txt", K::list, "sub", "*.txt"},
        {"*.*", K::list, "", "*.*"},
        {"..", K::list, "..", "*.so"},
        {"nothere", K::bad_name, "", ""},
        {"nothere/*.so", K::bad_name, "", ""},
        {"   ", K::nothing, "", ""},
    };
    // Only other.so is registered, which is why "OTHER.SO" gives registered while "CHAN.SO" gives
    // add.
    const QStringList entries = {work_ + "/other.so"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const DllAddResult r = dll_add_rule(c.typed, work_, "*.so", entries);
        EXPECT_EQ(r.kind, c.kind);
        // Holds for every kind, refused texts included: the typed text comes back without its
        // outer blanks but with its own spelling.
        EXPECT_EQ(r.text, c.typed.trimmed());
        // cleanPath resolves what the table leaves open: an empty entry becomes the work directory
        // itself, and ".." becomes its parent.
        const QString expected = QDir::cleanPath(work_ + "/" + c.path_or_dir);
        if (c.kind == K::add || c.kind == K::registered) {
            EXPECT_EQ(r.path, expected);
        }
        if (c.kind == K::list) {
            EXPECT_EQ(r.dir, expected);
            EXPECT_EQ(r.pattern, c.pattern);
        }
    }
}

TEST_F(DllAddRule, AnAbsolutePathNeedsNoCurrentDirectory) {
    const DllAddResult r = dll_add_rule(work_ + "/sub/Inner.SO", "/", "*.so", {});
    EXPECT_EQ(r.kind, DllAddResult::add);
    EXPECT_EQ(r.path, work_ + "/sub/inner.so");
    // Longer than an entry can hold: storing it would cut it.
    EXPECT_EQ(dll_add_rule("deep.so", work_ + "/" + QString(100, 'd'), "*.so", {}).kind,
              DllAddResult::bad_name);
    // A link is registered as the file it leads to.
    ASSERT_TRUE(QFile::link(work_ + "/sub/inner.so", work_ + "/link.so"));
    const DllAddResult linked = dll_add_rule("link.so", work_, "*.so", {});
    EXPECT_EQ(linked.kind, DllAddResult::add);
    EXPECT_EQ(linked.path, QFileInfo(work_ + "/sub/inner.so").canonicalFilePath());
    // Another spelling of an entry is that entry.
    EXPECT_EQ(
        dll_add_rule(work_ + "/sub/inner.so", "/", "*.so", {(work_ + "/SUB/inner.so").toUpper()})
            .kind,
        DllAddResult::registered);
}

}  // namespace
