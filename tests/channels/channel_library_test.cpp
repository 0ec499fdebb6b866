// Opening a variable's channel: the checks in their order, each failure's
// message and the library unloaded again; the channel table of a library.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "channels/channel_library.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "model/text.h"
#include "model/variable.h"
#include "support/recording_platform.h"

namespace {

// Fixture for opening and closing the channel of a single variable named "pegel". A test points
// the variable at a library with assign, passes it to open_channel together with a registry of its
// own, and then looks at three things: the variable's entry points, the message boxes caught by
// platform, and the library's probe or load state.
class OpenChannel : public ::testing::Test {
  protected:
    void SetUp() override {
        variable = variable_create();
        text_set(variable->name, "pegel", kNameChars);
    }
    // The channel is closed while the variable that holds its handle still exists, and mem_clean
    // comes last so that the variable's own memory is already released. The test body's Registry
    // is gone by now, which is fine because close_channel needs only the variable. Tests that
    // never opened a channel, or closed it themselves, pass through here too.
    void TearDown() override {
        close_channel(variable);
        variable_free(variable);
        EXPECT_TRUE(mem_clean());
    }
    // Only fills in the fields; nothing is loaded until open_channel. Name and number are
    // independent: the refusal table keeps the name "zu" throughout, and a number of -1 still
    // counts as no channel chosen.
    void assign(const std::string& dll, const char* channel, std::int16_t id) {
        text_set(variable->dll_name, dll.c_str(), kDllNameChars);
        text_set(variable->channel_name, channel, kChannelNameChars);
        variable->channel_id = id;
    }
    // True only if the handle and the four procedure pointers are null together, so a pointer left
    // behind into an unloaded library makes it false.
    bool entry_points_clear() const {
        return !variable->dll_handle && !variable->dll_open && !variable->dll_close &&
               !variable->dll_read && !variable->dll_write;
    }

    RecordingPlatform platform;
    Variable* variable = nullptr;
};

struct RefusedCase {
    const char* what;
    const char* library;  // under tests/channels/plugins, "" for none
    bool registered;
    std::int16_t channel;
    int code;
    const char* reason = "";  // of code 53, on its second line
};

const char* const kNotRegistered =
    "Sie ist nicht registriert (\"DLL Verwaltung\" im Menü \"Optionen\").";
const char* const kNotAbsolute = "Sie ist nicht mit ihrem vollständigen Pfad angegeben.";

TEST_F(OpenChannel, EachRefusalShowsItsCodeAndLeavesTheLibraryUnloaded) {
    const RefusedCase cases[] = {
        {"no library assigned", "", true, 1, kErrNoDll},
        {"a library the user did not register", "chan_full", false, 1, kErrDllOpen, kNotRegistered},
        {"a registered file that is not there", "missing", true, 1, kErrDllOpen,
         "Sie wurde nicht gefunden."},
        {"without DLLClose, all others there", "chan_no_close", true, 1, kErrNotChannelDll},
        {"without DLLOpen", "chan_no_open", true, 1, kErrNotChannelDll},
        {"neither DLLRead nor DLLWrite", "chan_no_io", true, 1, kErrNotChannelDll},
        {"no channel chosen", "chan_full", true, -1, kErrNoChannel},
        {"DLLOpen answers 0", "chan_full", true, 0, kErrChannelOpen},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.library[0] ? test_channel(c.library) : "";
        Registry registry(c.registered && !path.empty() ? std::vector<std::string>{path}
                                                        : std::vector<std::string>{});
        assign(path, "zu", c.channel);
        platform.boxes.clear();

        EXPECT_FALSE(open_channel(variable, registry.get()));

        std::string expected;
        switch (c.code) {
            case kErrNoDll:
            case kErrNoChannel:
                expected = error_text(c.code, ERR_CTX_NONE, "pegel");
                break;
            case kErrChannelOpen:
                expected = error_text(c.code, ERR_CTX_NONE, "zu", path.c_str());
                break;
            case kErrDllOpen:
                expected = error_text(c.code, ERR_CTX_NONE, path.c_str()) + c.reason;
                break;
            default:
                expected = error_text(c.code, ERR_CTX_NONE, path.c_str());
        }
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, expected);
        EXPECT_TRUE(entry_points_clear());
        if (!path.empty()) {
            EXPECT_FALSE(library_loaded(path));
        }
    }
}

// Only the file the user registered is loaded: not one an entry the
// registry cannot hold would name (relative, a bare name the loader would
// search for, a path cut to fit), not another file a link or a swapped
// name leads to now, and not one that others could have changed. Each
// refusal says why, naming the file or folder at fault.
TEST_F(OpenChannel, OnlyTheRegisteredFileIsLoaded) {
    TempFolder tmp;
    const std::string dir = tmp.path();
    const std::string good = dir + "/good.so";
    auto copy = [](const std::string& from, const std::string& to) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        chmod(to.c_str(), 0755);
    };
    copy(test_channel("chan_full"), good);
    std::filesystem::create_directories(dir + "/plug");
    copy(test_channel("chan_full"), dir + "/plug/good.so");
    const std::string longer = dir + "/" + std::string(100 - dir.size() % 10, 'l') + ".so";
    copy(test_channel("chan_full"), longer);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string registered;  // the entry
        std::string named;       // what the variable names
        std::string reason;
    };
    const std::string loader_says = "\x01";  // the reason is the loader's text
    const Case cases[] = {
        {"a relative entry", [] {}, "plug/good.so", "plug/good.so", kNotAbsolute},
        {"a bare name", [] {}, "good.so", "good.so", kNotAbsolute},
        {"an entry the variable does not name", [] {}, good, "good.so", kNotRegistered},
        {"a path cut to an entry's length", [] {}, longer, longer.substr(0, kDllPathChars),
         kNotRegistered},
        {"an entry that became a link",
         [&] {
             std::filesystem::remove(dir + "/swapped.so");
             std::filesystem::create_symlink(test_channel("chan_no_open"), dir + "/swapped.so");
         },
         dir + "/swapped.so", dir + "/swapped.so",
         "Ihr Pfad führt nicht mehr zu der Datei, die registriert wurde, sondern zu " +
             test_channel("chan_no_open") + "."},
        {"a file its group may write", [&] { chmod(good.c_str(), 0775); }, good, good,
         good + " kann auch von anderen Benutzern geändert werden."},
        {"a folder others may write", [&] { chmod(dir.c_str(), 0777); }, good, good,
         dir + " kann auch von anderen Benutzern geändert werden."},
        {"a folder that is no library", [&] { std::filesystem::create_directory(dir + "/d.so"); },
         dir + "/d.so", dir + "/d.so", "Sie ist keine gewöhnliche Datei."},
        {"a text in a library's name", [&] { std::ofstream(dir + "/text.so") << "kein ELF\n"; },
         dir + "/text.so", dir + "/text.so", loader_says},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chmod(dir.c_str(), 0700);
        chmod(good.c_str(), 0755);
        c.prepare();
        Registry registry({c.registered});
        assign(c.named, "offen", 1);
        platform.boxes.clear();
        // Relative names would be found from here.
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        EXPECT_FALSE(open_channel(variable, registry.get()));
        std::filesystem::current_path(here);
        ASSERT_EQ(platform.boxes.size(), 1u);
        const std::string head = error_text(kErrDllOpen, ERR_CTX_NONE, c.named.c_str());
        if (c.reason == loader_says) {
            EXPECT_EQ(platform.boxes[0].text.rfind(head + c.registered + ": ", 0), 0u)
                << platform.boxes[0].text;
        } else {
            EXPECT_EQ(platform.boxes[0].text, head + c.reason);
        }
        EXPECT_TRUE(entry_points_clear());
        for (const std::string& file : {good, dir + "/plug/good.so", longer}) {
            EXPECT_FALSE(library_loaded(file)) << file;
        }
        EXPECT_FALSE(library_loaded(test_channel("chan_no_open")));
    }
    // A file of another user, as root can make one.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(good.c_str(), 65534, 65534), 0);
        Registry registry({good});
        assign(good, "offen", 1);
        platform.boxes.clear();
        EXPECT_FALSE(open_channel(variable, registry.get()));
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, error_text(kErrDllOpen, ERR_CTX_NONE, good.c_str()) +
                                              good + " gehört weder Ihnen noch root.");
        ASSERT_EQ(chown(good.c_str(), 0, 0), 0);
    }
    // And the same file, left as it was registered, opens: below the sticky
    // /tmp, and in a folder that others may write but that is sticky too.
    Registry registry({good});
    assign(good, "offen", 1);
    for (const mode_t mode : {0700, 01777}) {
        SCOPED_TRACE(mode);
        chmod(dir.c_str(), mode);
        platform.boxes.clear();
        EXPECT_TRUE(open_channel(variable, registry.get()));
        EXPECT_TRUE(platform.boxes.empty());
        close_channel(variable);
    }
    chmod(dir.c_str(), 0700);
}

TEST_F(OpenChannel, AReadOnlyLibraryOpensAndClosesItsChannel) {
    const std::string path = test_channel("chan_no_write");
    // Keeps the probe readable after close_channel drops the variable's own reference. It also
    // resets the counters and sets last_channel to -1, so the 1 found below must come from this
    // open.
    HeldChannel held(path);
    ASSERT_NE(held.probe, nullptr);
    Registry registry({path});
    assign(path, "offen", 1);

    ASSERT_TRUE(open_channel(variable, registry.get()));
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_NE(variable->dll_read, nullptr);
    EXPECT_EQ(variable->dll_write, nullptr);
    EXPECT_EQ(held.probe->opens, 1);
    EXPECT_EQ(held.probe->last_channel, 1);

    close_channel(variable);
    EXPECT_EQ(held.probe->closes, 1);
    EXPECT_TRUE(entry_points_clear());
    close_channel(variable);  // nothing left to close
    EXPECT_EQ(held.probe->closes, 1);
}

// The upper-cased path, directories included, names no file on a case-sensitive file system.
// Success, with the open counted in the held library, therefore shows that the registry's spelling
// was loaded and not the variable's.
TEST_F(OpenChannel, AnotherSpellingLoadsTheRegisteredFile) {
    const std::string path = test_channel("chan_full");
    HeldChannel held(path);
    Registry registry({path});
    std::string upper = path;
    for (char& c : upper) {
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
        // before the call.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    assign(upper, "offen", 1);
    ASSERT_TRUE(open_channel(variable, registry.get()));
    EXPECT_EQ(held.probe->opens, 1);
}

// Two opens with one close show that the second open released the first channel. The last close
// brings the counts level at 2, so no channel is left open.
TEST_F(OpenChannel, OpeningAgainClosesTheChannelFirst) {
    const std::string path = test_channel("chan_full");
    HeldChannel held(path);
    Registry registry({path});
    assign(path, "offen", 1);
    ASSERT_TRUE(open_channel(variable, registry.get()));
    ASSERT_TRUE(open_channel(variable, registry.get()));
    EXPECT_EQ(held.probe->opens, 2);
    EXPECT_EQ(held.probe->closes, 1);
    close_channel(variable);
    EXPECT_EQ(held.probe->closes, 2);
}

// The whole path has to match, so a trailing ".1" is a different library. A null path or a null
// list counts as not registered.
TEST(ChannelRegistry, EntriesCompareWithoutRegardToCase) {
    Registry registry({"/opt/orb/tank.so", "/opt/orb/csv.so"});
    EXPECT_TRUE(channel_registered(registry.get(), "/opt/orb/tank.so"));
    EXPECT_TRUE(channel_registered(registry.get(), "/OPT/Orb/TANK.SO"));
    EXPECT_FALSE(channel_registered(registry.get(), "/opt/orb/tank.so.1"));
    EXPECT_FALSE(channel_registered(registry.get(), nullptr));
    EXPECT_FALSE(channel_registered(nullptr, "/opt/orb/tank.so"));
    // Only ASCII letters fold: other bytes of UTF-8 stay as they are.
    EXPECT_TRUE(channel_path_equal("/Home/ÄB/X.SO", "/home/Äb/x.so"));
    // In UTF-8 "ä" is C3 A4 and "Ä" is C3 84; the second bytes differ and are not folded, so the
    // paths are unequal.
    EXPECT_FALSE(channel_path_equal("/home/äb/x.so", "/home/Äb/x.so"));
}

// Records come back in table order, with the duplicate "doppelt" kept and the 40-character name
// uncut. The entries are still compared after the call, although the library is no longer loaded
// by then.
TEST(ListChannels, CopiesTheTableAndUnloadsTheLibrary) {
    const std::string path = test_channel("chan_full");
    const std::vector<ChannelEntry> channels = list_channels(path.c_str());
    ASSERT_EQ(channels.size(), 5u);
    const std::string full_name(40, 'a');
    const std::vector<std::pair<std::string, int>> expected = {
        {"offen", 1}, {"zu", 0}, {"doppelt", 7}, {"doppelt", 8}, {full_name, 9}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(channels[i].name, expected[i].first);
        EXPECT_EQ(channels[i].number, expected[i].second);
    }
    EXPECT_FALSE(library_loaded(path));
}

// A library without a table, a file that does not exist and an empty path give the same answer: an
// empty list, -1 for a number, and no message box.
TEST(ListChannels, GivesNothingQuietlyWhenThereIsNoTable) {
    RecordingPlatform platform;
    for (const std::string& path :
         {test_channel("chan_no_info"), test_channel("missing"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(list_channels(path.c_str()).empty());
        EXPECT_EQ(channel_number(path.c_str(), "offen"), -1);
    }
    EXPECT_TRUE(platform.boxes.empty());
}

// "doppelt" is listed with 7 and then 8, and 7 wins. Since 0 is a real number, that of "zu", a
// failed lookup has to be tested against -1 and not against zero.
TEST(ChannelNumber, IsTheFirstRecordOfTheName) {
    const std::string path = test_channel("chan_full");
    EXPECT_EQ(channel_number(path.c_str(), "doppelt"), 7);
    EXPECT_EQ(channel_number(path.c_str(), "zu"), 0);
    EXPECT_EQ(channel_number(path.c_str(), "fehlt"), -1);
    EXPECT_EQ(channel_number(path.c_str(), nullptr), -1);
}

}  // namespace
