#include "foundation/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/message_box.h"
#include "support/recording_platform.h"

namespace {

// Shown for codes outside the table, negative ones as well as those from 76 up.
const char* const kOverflow = "Internes Problem: Fehlernummerüberlauf.";

// Moves the focus while a box is up, as a real dialog does.
class FocusStealingPlatform : public RecordingPlatform {
  public:
    // The focus moves before the base class records the box, so on return it is at window 99
    // unless the caller restores it.
    int message_box(Window owner, const std::string& text, const std::string& caption,
                    std::uint32_t style) override {
        focus = fake_window(99);
        return RecordingPlatform::message_box(owner, text, caption, style);
    }
};

// Window 5 has the focus and window 1 is the frame, two different handles, so that a box owner
// cannot be confused with the focus window.
class ErrorDisplay : public testing::Test {
  protected:
    void SetUp() override {
        platform.focus = fake_window(5);
        set_frame_window(fake_window(1));
    }
    // The frame window is set outside the fixture object and would otherwise stay set for later
    // tests.
    void TearDown() override { set_frame_window(nullptr); }

    FocusStealingPlatform platform;
};

// Finds characters that were cut apart. The leading bits of the first byte give the length: 0xC3,
// the first byte of "ä", shifted right by 5 is 6, so two bytes are expected.
bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // A character that runs past the end was cut.
        if (i + len > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            // Each following byte has to carry the bits 10 at its top.
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

TEST_F(ErrorDisplay, RoutinesShowTheComposedTextAndGiveTheFocusBack) {
    struct Case {
        const char* name;
        std::function<void()> show;
        Window owner;
        const char* text;  // null: no box
    };
    Window w = fake_window(7);
    const Case cases[] = {
        {"code 0", [&] { error_box(w, 0); }, w, nullptr},
        {"code 0 with context", [&] { error_box_context(w, 0, ERR_CTX_LOAD); }, w, nullptr},
        {"code 0 main", [&] { error_box_context_main(0, ERR_CTX_SAVE); }, w, nullptr},
        {"code 0 prefixed", [&] { error_box_prefixed(w, 0, "Vorsicht: "); }, w, nullptr},
        {"code 77", [&] { error_box(w, 77); }, w, kOverflow},
        {"code -1", [&] { error_box_main(-1); }, fake_window(1), kOverflow},
        {"context 9", [&] { error_box_context(w, 4, 9); }, w, "Unerwartetes Datenfeld gelesen."},
        {"context 0", [&] { error_box_context(w, 4, ERR_CTX_LOAD); }, w,
         "Fehler beim Laden:\n\nUnerwartetes Datenfeld gelesen."},
        {"two numbers", [&] { error_box(w, 45, 2, 32767); }, w,
         "Die Auflösung muß im Bereich von 2 bis 32767 liegen."},
        {"context and name", [&] { error_box_context_main(31, ERR_CTX_SIMULATION, "Regler"); },
         fake_window(1),
         "Fehler bei der Simulation:\n\nDie Regelmenge \"Regler\"\nenthält einen unbekannten "
         "Operator."},
        {"prefix", [&] { error_box_prefixed(w, 53, "Start: ", "kanal.so"); }, w,
         "Start: Die DLL kanal.so läßt sich nicht öffnen.\n"},
        {"prefix is no format", [&] { error_box_prefixed_main(2, "100% %s ", "fertig"); },
         fake_window(1), "100% %s fertig"},
        {"code 22 as it stands", [&] { error_box(w, 22, "Temp"); }, w,
         "Unbekannte Defuzzifizierungsmethode in Variable\n\"Temp\". "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.boxes.clear();
        platform.focus = fake_window(5);
        c.show();
        if (!c.text) {
            EXPECT_TRUE(platform.boxes.empty());
            continue;
        }
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.text);
        EXPECT_EQ(platform.boxes[0].owner, c.owner);
        EXPECT_EQ(platform.boxes[0].caption, "Orbweaver");
        EXPECT_EQ(platform.boxes[0].style, MB_ICONINFORMATION);
        EXPECT_EQ(platform.focus, fake_window(5));
    }
}

TEST_F(ErrorDisplay, InfoBoxBelongsToTheFrameAndLeavesTheFocus) {
    info_box("%i Teile, %ld Bytes, %1.3lf s, %s", 3, 70000L, 2.5, "fertig");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, "3 Teile, 70000 Bytes, 2.500 s, fertig");
    EXPECT_EQ(platform.boxes[0].owner, fake_window(1));
    EXPECT_EQ(platform.boxes[0].caption, "Orbweaver");
    // Unlike the error boxes, info_box does not restore the focus, so it stays where the platform
    // moved it.
    EXPECT_EQ(platform.focus, fake_window(99));
}

TEST_F(ErrorDisplay, OverlongTextsAreCutAtACharacterBoundary) {
    std::string umlauts;
    for (int i = 0; i < 3000; ++i) {
        // Two bytes each, 6000 in all, far above the limit of 1024.
        umlauts += "ä";
    }
    const std::string odd = "x" + umlauts;  // puts a character across every even cut
    error_box(fake_window(7), 2, odd.c_str());
    // Here the prefix alone is too long, while in the box before it was the argument of the
    // message.
    error_box_prefixed(fake_window(7), 3, odd.c_str());
    info_box("%s%s", umlauts.c_str(), umlauts.c_str());
    ASSERT_EQ(platform.boxes.size(), 3u);
    for (const RecordedBox& box : platform.boxes) {
        // The lower bound shows that the text was shortened and not dropped.
        EXPECT_GT(box.text.size(), 1000u);
        EXPECT_LE(box.text.size(), 1024u);
        EXPECT_TRUE(valid_utf8(box.text));
    }
    // rfind from position 0 can match only at the start.
    EXPECT_EQ(platform.boxes[0].text.rfind("xää", 0), 0u);
    EXPECT_EQ(platform.boxes[1].text.rfind("xää", 0), 0u);
    // "x" and 511 umlauts make 1 + 2 * 511 = 1023 bytes; one more umlaut would need 1025.
    EXPECT_EQ(platform.boxes[0].text.size(), 1023u);  // "ä" would not fit whole
    // Without the "x", 512 umlauts fill the 1024 bytes exactly.
    EXPECT_EQ(platform.boxes[2].text.size(), 1024u);
}

TEST(ErrorText, ComposesWhatTheBoxWouldShow) {
    EXPECT_EQ(error_text(0, ERR_CTX_LOAD), "");
    EXPECT_EQ(error_text(4, ERR_CTX_LOAD), "Fehler beim Laden:\n\nUnerwartetes Datenfeld gelesen.");
    EXPECT_EQ(error_text(14, ERR_CTX_NONE), "Die angegebene Datei konnte nicht geöffnet werden.");
    // Code and context are both out of range: the overflow text appears, without a header.
    EXPECT_EQ(error_text(200, -3), kOverflow);
    EXPECT_EQ(error_text(54, ERR_CTX_NONE, "A1", "io.so"),
              "Fehler beim Öffnen des Kanals A1\nin DLL io.so.");
    EXPECT_EQ(error_text_prefixed(3, "Laden: "), "Laden: Nicht genügend Speicher verfügbar.");
    // Code 0 gives no text at all, not even the prefix.
    EXPECT_EQ(error_text_prefixed(0, "Laden: "), "");
}

TEST(ErrorTable, KeepsItsNumbering) {
    EXPECT_STREQ(error_message(0), "Es ist kein Fehler aufgetreten.");
    EXPECT_STREQ(error_message(69),
                 "Der ORB kann nicht beendet werden, solange der Simulator noch läuft.");
    EXPECT_STREQ(error_message(70), "");
    EXPECT_STREQ(error_message(71), "");
    EXPECT_STREQ(error_message(72), "Die Datei konnte nicht zum Schreiben geöffnet werden.");
    EXPECT_STREQ(error_message(75), "Der Gewichtungsfaktor muß zwischen 0.0 und 1.0 liegen.");
    EXPECT_STREQ(error_message(76), "Die Intervallgrenzen müssen Zahlen sein.");
    EXPECT_STREQ(error_message(77), kOverflow);
    EXPECT_STREQ(error_context_header(ERR_CTX_SAVE), "Fehler beim Speichern:\n\n");
    EXPECT_STREQ(error_context_header(ERR_CTX_NONE), "");
    EXPECT_STREQ(error_context_header(-1), "");
    // Every message is valid UTF-8 and asks only for text and numbers.
    for (std::int16_t code = 0; code <= kErrorCodeMax; ++code) {
        SCOPED_TRACE(code);
        const std::string m = error_message(code);
        EXPECT_TRUE(valid_utf8(m));
        for (std::size_t i = m.find('%'); i != std::string::npos; i = m.find('%', i + 2)) {
            ASSERT_LT(i + 1, m.size());
            EXPECT_TRUE(m[i + 1] == 's' || m[i + 1] == 'd');
        }
    }
}

}  // namespace
