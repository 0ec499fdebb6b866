// The print dialog's remembered choices in the settings file: what is
// read from the lines found there, and that writing them keeps the rest.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "printing/print_preferences.h"

namespace {

std::string flags(const PrintPreferences& p) {
    std::string s;
    for (bool b : {p.rule_text, p.rule_table, p.rule_matrix, p.letter, p.landscape}) {
        s += b ? '1' : '0';
    }
    return s;
}

void write(const QString& path, const char* text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

TEST(PrintPreferences, ReadFromTheFileWithTheDefaultForAnythingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orbweaver.ini"));
    const struct {
        const char* what;
        const char* text;   // null: no file
        const char* flags;  // text table matrix letter landscape
    } cases[] = {
        {"no file", nullptr, "11100"},
        {"no section", "[ORB]\nWindow=1 2 3 4 0\n", "11100"},
        {"every key",
         "[Print]\nRuleText=0\nRuleTable=1\nRuleMatrix=0\nPaper=Letter\nOrientation=Landscape\n",
         "01011"},
        {"words in any case, blanks around", "[print]\n paper = letter \norientation=PORTRAIT\n",
         "11110"},
        {"values not ours", "[Print]\nRuleText=ja\nRuleTable=2\nPaper=A3\nOrientation=quer\n",
         "11100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        if (c.text) {
            write(path, c.text);
        }
        EXPECT_EQ(flags(print_preferences_load(path.toStdString())), c.flags);
    }
}

TEST(PrintPreferences, StoringKeepsTheOtherLinesAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/orbweaver.ini"));
    // Into a folder not made yet.
    PrintPreferences p;
    p.rule_table = false;
    p.landscape = true;
    ASSERT_TRUE(print_preferences_store(path.toStdString(), p));
    EXPECT_EQ(flags(print_preferences_load(path.toStdString())), "10101");

    write(path, "[ORB]\nWindow=1 2 3 4 0\n[Print]\nPaper=Letter\n[DLLs]\nNumDLLs=0\n");
    p = PrintPreferences{};
    ASSERT_TRUE(print_preferences_store(path.toStdString(), p));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[ORB]\nWindow=1 2 3 4 0\n[Print]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Paper=A4\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[DLLs]\nNumDLLs=0\n")));
    EXPECT_EQ(flags(print_preferences_load(path.toStdString())), "11100");

    // A folder where the file should be: nothing is written.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(print_preferences_store(folder.toStdString(), p));
}

}  // namespace
