// Opening a variable's channel: the checks in their order, each failure's
// message and the library unloaded again; the channel table of a library.

#include <gtest/gtest.h>

#include <cctype>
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

// One row of the refusal table. The code is the expected error and also selects which arguments
// the expected message is built from.
struct RefusedCase {
    const char* what;
    const char* library;  // under tests/channels/plugins, "" for none
    // Has no effect when library is "", since there is no path to register: the first row says
    // true and still gets an empty registry.
    bool registered;
    std::int16_t channel;
    int code;
};

// No HeldChannel may be alive in this test: its extra reference would keep the library loaded and
// library_loaded would report true after a correct unload.
TEST_F(OpenChannel, EachRefusalShowsItsCodeAndLeavesTheLibraryUnloaded) {
    const RefusedCase cases[] = {
        {"no library assigned", "", true, 1, kErrNoDll},
        {"a library the user did not register", "chan_full", false, 1, kErrDllOpen},
        {"a registered file that is no library", "missing", true, 1, kErrDllOpen},
        {"without DLLClose, all others there", "chan_no_close", true, 1, kErrNotChannelDll},
        {"without DLLOpen", "chan_no_open", true, 1, kErrNotChannelDll},
        {"neither DLLRead nor DLLWrite", "chan_no_io", true, 1, kErrNotChannelDll},
        {"no channel chosen", "chan_full", true, -1, kErrNoChannel},
        {"DLLOpen answers 0", "chan_full", true, 0, kErrChannelOpen},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty name must stay an empty path; test_channel("") would produce a path ending in
        // "/.so" and the row would no longer stand for an unassigned library.
        const std::string path = c.library[0] ? test_channel(c.library) : "";
        Registry registry(c.registered && !path.empty() ? std::vector<std::string>{path}
                                                        : std::vector<std::string>{});
        assign(path, "zu", c.channel);
        // The variable and the platform serve the whole table, so the boxes of the previous row
        // have to go before the count of one below means anything.
        platform.boxes.clear();

        EXPECT_FALSE(open_channel(variable, registry.get()));

        std::string expected;
        // A missing library or channel is reported with the variable's name, a channel that does
        // not open with channel name and path, and the remaining codes with the path alone.
        switch (c.code) {
            case kErrNoDll:
            case kErrNoChannel:
                expected = error_text(c.code, ERR_CTX_NONE, "pegel");
                break;
            case kErrChannelOpen:
                expected = error_text(c.code, ERR_CTX_NONE, "zu", path.c_str());
                break;
            default:
                expected = error_text(c.code, ERR_CTX_NONE, path.c_str());
        }
        // Asserts rather than expects, because boxes[0] is read next.
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, expected);
        EXPECT_TRUE(entry_points_clear());
        if (!path.empty()) {
            EXPECT_FALSE(library_loaded(path));
        }
    }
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
