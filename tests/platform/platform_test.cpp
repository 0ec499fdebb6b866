#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/debug.h"
#include "platform/dynlib.h"
#include "platform/intl.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "support/recording_platform.h"

TEST(Platform, HeadlessDefaultsAnswerWithTheDefaultButton) {
    EXPECT_EQ(send_message(fake_window(1), UM_SIM_CYCLE, 0, 0), 0);
    EXPECT_FALSE(post_message(fake_window(1), UM_SIM_CYCLE, 0, 0));
    EXPECT_EQ(get_focus(), nullptr);
    EXPECT_FALSE(is_iconic(fake_window(1)));
    EXPECT_EQ(message_box(nullptr, "x", kAppTitle, MB_OK), IDOK);
    EXPECT_EQ(message_box(nullptr, "x", kAppTitle, MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
    // MB_DEFBUTTON2 makes the second button the default, hence IDNO here, where the box without it
    // above answers with the first button.
    EXPECT_EQ(message_box(nullptr, "x", kAppTitle, MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(message_box(nullptr, "x", kAppTitle, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

TEST(Platform, RecorderTakesMessagesBoxesAndFocusWhileItLives) {
    {
        RecordingPlatform rec;
        rec.on_send = [](const RecordedMessage& m) { return m.msg == UM_TOOL_ISVISIBLE ? 1 : 0; };
        EXPECT_EQ(send_message(fake_window(2), UM_TOOL_ISVISIBLE, 0, 0), 1);
        EXPECT_TRUE(post_message(fake_window(3), UM_SIM_TICK, 7, 0));
        // Sent and posted messages share one list in the order of the calls, so index 1 is the
        // posted tick.
        ASSERT_EQ(rec.messages.size(), 2u);
        EXPECT_TRUE(rec.messages[1].posted);
        EXPECT_EQ(rec.messages_of(UM_SIM_TICK).at(0).wparam, 7u);

        // One queued answer serves one box: the first call gets IDCANCEL, the second falls back to
        // the default button, IDYES.
        rec.answer(IDCANCEL);
        EXPECT_EQ(message_box(fake_window(4), "Frage", kAppTitle, MB_YESNOCANCEL), IDCANCEL);
        EXPECT_EQ(message_box(fake_window(4), "Frage", kAppTitle, MB_YESNOCANCEL), IDYES);
        ASSERT_EQ(rec.boxes.size(), 2u);
        EXPECT_EQ(rec.boxes[0].text, "Frage");
        EXPECT_EQ(rec.boxes[0].owner, fake_window(4));

        set_focus(fake_window(5));
        EXPECT_EQ(get_focus(), fake_window(5));
        rec.iconic.push_back(fake_window(6));
        EXPECT_TRUE(is_iconic(fake_window(6)));
        message_beep();
        EXPECT_EQ(rec.beeps, 1);
    }
    EXPECT_EQ(get_focus(), nullptr);  // headless again
}

TEST(Platform, DebugBreakWithoutDebuggerIsCounted) {
    const auto before = debug_break_count();
    debug_break();
    EXPECT_EQ(debug_break_count(), before + 1);
}

TEST(Platform, DynamicLibraryLoadsTheCLibraryAndReportsFailures) {
    LibHandle lib = dynlib_open("libc.so.6");
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(dynlib_symbol(lib, "strlen"), nullptr);
    EXPECT_EQ(dynlib_symbol(lib, "no_such_symbol_here"), nullptr);
    dynlib_close(lib);
    EXPECT_EQ(dynlib_open("/nonexistent/libnothing.so"), nullptr);
    EXPECT_FALSE(dynlib_error().empty());
}

TEST(Platform, DateFormatFromLocaleFormats) {
    struct Case {
        const char* fmt;
        // 0 is month first, 1 day first, 2 year first; an empty or null format counts as month
        // first.
        int order;
        char sep;
    } cases[] = {
        {"%m/%d/%y", 0, '/'}, {"%d.%m.%Y", 1, '.'}, {"%Y-%m-%d", 2, '-'}, {"%F", 2, '-'},
        {"%D", 0, '/'},       {"", 0, '/'},         {"%d/%m/%Y", 1, '/'},
    };
    for (const auto& c : cases) {
        const IntlDateFormat f = intl_date_format_from(c.fmt);
        EXPECT_EQ(f.order, c.order) << c.fmt;
        EXPECT_EQ(f.separator, c.sep) << c.fmt;
    }
    EXPECT_EQ(intl_date_format_from(nullptr).order, 0);
}

TEST(Platform, WithoutAChosenLocaleDatesAreDayMonthYear) {
    // The C library's own locale would put the month first ("%m/%d/%y").
    const char* saved = std::getenv("LC_ALL");
    const std::string before = saved ? saved : "";
    for (const char* name : {"C", "POSIX"}) {
        setenv("LC_ALL", name, 1);
        const IntlDateFormat f = intl_date_format();
        EXPECT_EQ(f.order, 1) << name;
        EXPECT_EQ(f.separator, '.') << name;
    }
    if (saved) {
        setenv("LC_ALL", before.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}
