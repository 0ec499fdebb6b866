// The print-settings record: made and freed whole, also when memory runs
// out, and the default printer taken into it.

#include <gtest/gtest.h>

#include <QPageSize>

#include <QPrinter>
#include <string>

#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "printing/print_settings.h"
#include "support/memory_fill.h"

namespace {

TEST(PrintSettings, ANewRecordIsEmptyAndFreesWhole) {
    const std::int32_t before = mem_stats().used_blocks;
    PrintSettings* s = print_settings_create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->printer_ok, 0);
    EXPECT_EQ(s->print_overview + s->print_variables + s->print_rules + s->to_pdf, 0);
    EXPECT_STREQ(s->device, "");
    EXPECT_EQ(s->devmode, nullptr);
    // Every rule form, on A4 portrait.
    EXPECT_EQ(s->rule_text + s->rule_table + s->rule_matrix, 3);
    EXPECT_EQ(s->paper, static_cast<std::int16_t>(QPageSize::A4));
    EXPECT_EQ(s->landscape, 0);
    EXPECT_TRUE(objlist_is_empty(s->variables));
    EXPECT_TRUE(objlist_is_empty(s->rule_sets));
    // The lists do not own their elements: freeing leaves them alone.
    int outside = 0;
    ASSERT_TRUE(objlist_append(s->variables, &outside));
    print_settings_free(s);
    EXPECT_EQ(mem_stats().used_blocks, before);
    print_settings_free(nullptr);
}

TEST(PrintSettings, RunningOutOfMemoryAtAnyStepLeavesNothingAllocated) {
    // Room for nothing, then for one more small block at each step, until
    // the record and both lists fit: the last failures are those of a list
    // after the record was made.
    MemoryFill fill(600);
    PrintSettings* s = nullptr;
    int failures = 0;
    do {
        const std::int32_t before = mem_stats().used_blocks;
        s = print_settings_create();
        if (s == nullptr) {
            ++failures;
            EXPECT_EQ(mem_stats().used_blocks, before);
        }
    } while (s == nullptr && fill.grow());
    EXPECT_GT(failures, 0);
    EXPECT_NE(s, nullptr) << failures;
    print_settings_free(s);
}

struct PrinterCase {
    const char* what;
    PrinterEntry entry;
    bool taken;
    const char* device;
    const char* driver;
    const char* port;
};

TEST(PrintSettings, TheDefaultPrinterIsTakenOnlyWhenComplete) {
    const std::string long_name = "Büro-Drucker im zweiten Stock, Raum 2.17";
    const PrinterCase cases[] = {
        {"complete", {"HP LaserJet", "HPPCL", "LPT1:"}, true, "HP LaserJet", "HPPCL", "LPT1:"},
        {"no device", {"", "HPPCL", "LPT1:"}, false, "", "", ""},
        {"no driver", {"HP LaserJet", "", "LPT1:"}, false, "", "", ""},
        {"no port", {"HP LaserJet", "HPPCL", ""}, false, "", "", ""},
        // Cut to the fields by characters, never inside one.
        {"long texts",
         {long_name, "PostScript", "ipp://raum-2-17"},
         true,
         "Büro-Drucker im zweiten Stock, ",
         "PostScr",
         "ipp://raum-2-17"},
    };
    for (const PrinterCase& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettings* s = print_settings_create();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(print_settings_read_printer(s, c.entry), c.taken);
        EXPECT_EQ(s->printer_ok, c.taken ? 1 : 0);
        EXPECT_STREQ(s->device, c.device);
        EXPECT_STREQ(s->driver, c.driver);
        EXPECT_STREQ(s->port, c.port);
        // The set-up is made for the printer's whole name.
        ASSERT_EQ(s->devmode != nullptr, c.taken);
        print_settings_free(s);
    }
}

TEST(PrintSettings, ReadingAPrinterAgainReplacesTheSetUp) {
    PrintSettings* s = print_settings_create();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(print_settings_read_printer(s, {"Erster", "CUPS", "CUPS"}));
    s->devmode->setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(print_settings_read_printer(s, {"Zweiter", "CUPS", "Flur"}));
    EXPECT_STREQ(s->device, "Zweiter");
    EXPECT_EQ(s->devmode->pageLayout().orientation(), QPageLayout::Portrait);
    // An incomplete entry keeps what was there.
    EXPECT_FALSE(print_settings_read_printer(s, {"Dritter", "", ""}));
    EXPECT_STREQ(s->port, "Flur");
    EXPECT_NE(s->devmode, nullptr);
    print_settings_free(s);
}

}  // namespace
