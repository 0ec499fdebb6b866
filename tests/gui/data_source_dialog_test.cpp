// "Datenquelle" on one variable with the test channel libraries: what
// opening clears, what OK stores, the channel lists and "DLL Registrieren".

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "channels/channel_registry.h"
#include "dialog_script.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "shell/data_source_dialog.h"
#include "shell/dll_registry_dialog.h"
#include "shell/settings.h"
#include "support/recording_platform.h"

// Drives the data source dialog on a single variable against a registry of test channel libraries.
// Some tests build the dialog directly and look at its controls while it is open; the others run
// edit_data_source with a queued script and check the return value and what then stands in the
// variable. The variable, the global registry and the modified flag are the shared state, set up
// anew around each test. The function here lets a failed comparison of string lists print readable
// text.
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

// Only builds the path; the file need not exist, which the case of the library that cannot be
// loaded makes use of.
std::string library(const char* name) {
    return std::string(ORB_TEST_CHANNELS) + "/" + name + ".so";
}

// The channels of chan_full in the order of its table. The doubled name shows which record a name
// leads to, and the last one is as long as the name field allows.
const QStringList kFullChannels = {"offen", "zu", "doppelt", "doppelt", QString(40, 'a')};

class DataSource : public ::testing::Test {
  protected:
    void SetUp() override {
        variable = variable_create();
        text_set(variable->name, "pegel", kNameChars);
        registry({full, no_info});
        // Cleared last, so that a flag found set later comes from the dialog and not from this
        // preparation.
        clear_modified();
    }
    void TearDown() override {
        objlist_destroy_all(dll_registry);
        // The registry is global and the next registry() call destroys what it points to, so the
        // freed list must not stay in it.
        dll_registry = nullptr;
        variable_free(variable);
        clear_modified();
    }
    // Replaces the global registry as a whole. The order of the paths is the order in which the
    // dialog lists the libraries.
    static void registry(const std::vector<std::string>& paths) {
        objlist_destroy_all(dll_registry);
        dll_registry = channel_registry_create(paths);
    }
    // Writes the fields directly and checks nothing, so a test can also set up an assignment that
    // the registry or the library does not bear out.
    void assign(const std::string& dll, const char* channel, std::int16_t id) {
        variable->data_source = SOURCE_EXTERNAL;
        text_set(variable->dll_name, dll.c_str(), kDllNameChars);
        text_set(variable->channel_name, channel, kChannelNameChars);
        variable->channel_id = id;
    }
    static QListWidget* list(QDialog* d, int id) { return find_control<QListWidget>(d, id); }
    // Of several equal names the first is taken, so "doppelt" means row 2. The ASSERT leaves only
    // this helper; the calling test runs on.
    static void select(QDialog* d, int id, const QString& text) {
        QListWidget* l = list(d, id);
        const auto found = l->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        l->setCurrentItem(found.first());
    }

    // Records the message boxes, so a test can check that none came up.
    RecordingPlatform platform;
    Variable* variable = nullptr;
    const std::string full = library("chan_full");
    const std::string no_info = library("chan_no_info");
};

TEST_F(DataSource, OpensOnTheAssignment) {
    assign(full, "doppelt", 7);
    DataSourceDialog d(nullptr, variable);
    EXPECT_EQ(d.windowTitle(), "Datenquelle");
    EXPECT_TRUE(find_control<QRadioButton>(&d, 107)->isChecked());
    EXPECT_EQ(texts(list(&d, 108)),
              QStringList({QString::fromStdString(full), QString::fromStdString(no_info)}));
    EXPECT_EQ(list(&d, 108)->currentItem()->text().toStdString(), full);
    EXPECT_EQ(texts(list(&d, 109)), kFullChannels);
    // Counted from 0, row 2 is the first of the two "doppelt" entries, the one with number 7.
    EXPECT_EQ(list(&d, 109)->currentRow(), 2);
    // An assignment that still holds is left alone, so merely opening the dialog does not mark the
    // project as changed.
    EXPECT_FALSE(get_modified() != 0);
}

TEST_F(DataSource, AnAssignmentInAnotherSpellingIsItsEntry) {
    // The whole path is in upper case, so it differs from the registered one in case only.
    assign(QString::fromStdString(full).toUpper().toStdString(), "offen", 1);
    DialogScript script;
    // Control 1 is OK; the tests that cancel click control 2.
    script.then(DialogScript::click(1));
    EXPECT_EQ(edit_data_source(nullptr, variable), 1);
    EXPECT_EQ(variable->dll_name, full);  // the registry's spelling, which loads
    EXPECT_STREQ(variable->channel_name, "offen");
    EXPECT_EQ(variable->channel_id, 1);
}

TEST_F(DataSource, OpeningClearsAStaleAssignmentEvenOnCancel) {
    struct Case {
        const char* what;
        std::string dll;
        const char* channel;
        std::string dll_after;
    };
    const Case cases[] = {
        {"a library removed from the registry", library("chan_no_write"), "offen", ""},
        {"a channel the library no longer offers", full, "weg", full},
        // Registered but gone: it offers nothing, so the channel goes.
        {"a library that cannot be loaded any more", library("chan_missing"), "offen",
         library("chan_missing")},
    };
    // chan_no_write is left out on purpose: it is the library missing from the registry, while
    // chan_missing is registered but has nothing to load.
    registry({full, no_info, library("chan_missing")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assign(c.dll, c.channel, 1);
        // Cleared again for each case, or the flag set by the case before would satisfy the check
        // at the end.
        clear_modified();
        DialogScript script;
        script.then(DialogScript::click(2));
        // Cancel returns 0 but does not bring the old assignment back, because the clearing is
        // done on the variable itself at opening.
        EXPECT_EQ(edit_data_source(nullptr, variable), 0);
        EXPECT_EQ(variable->dll_name, c.dll_after);
        EXPECT_STREQ(variable->channel_name, "");
        // No channel is an empty name together with the number -1.
        EXPECT_EQ(variable->channel_id, -1);
        EXPECT_EQ(variable->data_source, SOURCE_EXTERNAL);  // only the assignment goes
        EXPECT_TRUE(get_modified() != 0);
    }
}

TEST_F(DataSource, OkStoresTheChoiceWithTheFirstNumberOfTheName) {
    struct Case {
        const char* what;
        bool external;
        std::string dll;
        QString channel;
        std::int16_t id;
    };
    const Case cases[] = {
        {"a doubled name: the first record", true, full, "doppelt", 7},
        {"a name of a whole field", true, full, QString(40, 'a'), 9},
        {"no channel", true, full, "", -1},
        {"no library", false, "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the other library without a channel means that chan_full and its channels
        // can only come from the choice made in the script.
        assign(no_info, "", -1);
        DialogScript script;
        script.then([&](QDialog* d) {
            find_control<QRadioButton>(d, c.external ? 107 : 106)->click();
            if (!c.dll.empty()) {
                select(d, 108, QString::fromStdString(c.dll));
                // Selecting a library fills the channel list at once, so a channel can be picked
                // before OK.
                EXPECT_EQ(texts(list(d, 109)), kFullChannels);
            } else {
                // This takes away the selection only; Qt leaves the list's current item in place.
                list(d, 108)->clearSelection();
            }
            if (!c.channel.isEmpty()) {
                select(d, 109, c.channel);
            }
            find_control<QPushButton>(d, 1)->click();
        });
        EXPECT_EQ(edit_data_source(nullptr, variable), 1);
        EXPECT_EQ(variable->data_source, c.external ? SOURCE_EXTERNAL : SOURCE_INTERNAL);
        EXPECT_EQ(variable->dll_name, c.dll);
        EXPECT_EQ(QString::fromUtf8(variable->channel_name), c.channel);
        // Only the name is picked in the list, the number is looked up: "doppelt" gives 7, that of
        // its first record.
        EXPECT_EQ(variable->channel_id, c.id);
    }
}

TEST_F(DataSource, ALibraryWithoutATableListsNoChannels) {
    assign(full, "offen", 1);
    DataSourceDialog d(nullptr, variable);
    select(&d, 108, QString::fromStdString(no_info));
    EXPECT_TRUE(texts(list(&d, 109)).isEmpty());
    select(&d, 108, QString::fromStdString(full));
    EXPECT_EQ(texts(list(&d, 109)), kFullChannels);
    // A library without a channel table is no error: the list stays empty and no box appears.
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(DataSource, RegisteringAgainKeepsTheSelectionWhileItIsRegistered) {
    assign(full, "offen", 1);
    DialogScript script;
    // First round: the registry is left alone; second: the selected
    // library is removed.
    for (const bool remove : {false, true}) {
        // The flag is captured by value, because the steps run only when the button is clicked
        // below, after this loop has ended.
        script.then([remove](QDialog* d) {
            if (remove) {
                auto* registered = find_control<QListWidget>(d, 204);
                registered->setCurrentRow(0);
                // Qt ignores click() on a disabled button, so it is enabled first to make sure the
                // removal takes place.
                find_control<QPushButton>(d, 206)->setEnabled(true);
                find_control<QPushButton>(d, 206)->click();
            }
            // The removal is confirmed with OK, while the first round leaves the registry dialog
            // with Cancel.
            find_control<QPushButton>(d, remove ? 1 : 2)->click();
        });
    }
    DataSourceDialog d(nullptr, variable);
    // Opens the registry dialog, which the next queued step operates and closes before click()
    // returns.
    find_control<QPushButton>(&d, 110)->click();
    EXPECT_EQ(list(&d, 108)->currentItem()->text().toStdString(), full);
    EXPECT_EQ(texts(list(&d, 109)), kFullChannels);
    EXPECT_EQ(list(&d, 109)->currentItem()->text(), "offen");

    find_control<QPushButton>(&d, 110)->click();
    EXPECT_EQ(texts(list(&d, 108)), QStringList({QString::fromStdString(no_info)}));
    // No other library moves up into the selection when the selected one goes, and without a
    // library there are no channels.
    EXPECT_EQ(list(&d, 108)->currentItem(), nullptr);
    EXPECT_TRUE(texts(list(&d, 109)).isEmpty());
}

}  // namespace
