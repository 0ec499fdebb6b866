// orbweaver --print: the report of an example project into a PDF file,
// without a window.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_run.h"

namespace {

const std::string kExample = std::string(ORB_SOURCE_DIR) + "/examples/02-tank.fp";

CliResult workbench(const std::vector<std::string>& args) {
    return cli_run_program(ORB_WORKBENCH_PATH, args);
}

// The number of pages poppler's pdfinfo finds; -1 when it cannot tell.
int pages_of(const std::filesystem::path& pdf) {
    const CliResult info = cli_run_program("/usr/bin/pdfinfo", {pdf.string()});
    const std::size_t at = info.out.find("Pages:");
    return info.status == 0 && at != std::string::npos ? std::stoi(info.out.substr(at + 6)) : -1;
}

TEST(WorkbenchPrint, ThePagesAskedForGoIntoTheFile) {
    if (!std::filesystem::exists("/usr/bin/pdfinfo")) {
        GTEST_SKIP() << "pdfinfo (poppler-utils, scripts/deps.sh) is not installed";
    }
    const auto dir = cli_temp_dir("print-pages");
    const struct {
        std::vector<std::string> pages;
        int count;
    } cases[] = {
        {{}, 3},
        {{"--pages", "overview"}, 1},
        {{"--pages", "variables,rulesets"}, 2},
        {{"--pages", "rulesets,overview"}, 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto pdf = dir / ("bericht" + std::to_string(n++) + ".pdf");
        std::vector<std::string> args = {"--print", kExample, "--pdf", pdf.string()};
        args.insert(args.end(), c.pages.begin(), c.pages.end());
        const CliResult r = workbench(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(pages_of(pdf), c.count) << pdf;
    }
}

// The rule forms and the paper of the dialog, on the command line.
TEST(WorkbenchPrint, TheFormsAndThePaperAskedFor) {
    if (!std::filesystem::exists("/usr/bin/pdfinfo")) {
        GTEST_SKIP() << "pdfinfo (poppler-utils, scripts/deps.sh) is not installed";
    }
    const auto dir = cli_temp_dir("print-forms");
    const struct {
        std::vector<std::string> args;
        const char* size;  // of the first page
        std::vector<const char*> shown;
        std::vector<const char*> not_shown;
    } cases[] = {
        {{"--pages", "rulesets"}, "595 x 842", {"Regelmatrix", "WENN", "Nr."}, {}},
        {{"--pages", "rulesets", "--forms", "matrix"},
         "595 x 842",
         {"Regelmatrix"},
         {"WENN", "Nr."}},
        {{"--pages", "rulesets", "--forms", "text,table"},
         "595 x 842",
         {"WENN", "Nr."},
         {"Regelmatrix"}},
        {{"--pages", "variables", "--paper", "Letter", "--landscape"},
         "792 x 612",
         {"Variablen"},
         {}},
        {{"--pages", "variables", "--paper", "letter"}, "612 x 792", {"Variablen"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto pdf = dir / ("formen" + std::to_string(n++) + ".pdf");
        SCOPED_TRACE(pdf.string());
        std::vector<std::string> args = {"--print", kExample, "--pdf", pdf.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = workbench(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const CliResult info = cli_run_program("/usr/bin/pdfinfo", {pdf.string()});
        EXPECT_NE(info.out.find(std::string(c.size) + " pts"), std::string::npos) << info.out;
        const CliResult text = cli_run_program("/usr/bin/pdftotext", {pdf.string(), "-"});
        for (const char* s : c.shown) {
            EXPECT_NE(text.out.find(s), std::string::npos) << s;
        }
        for (const char* s : c.not_shown) {
            EXPECT_EQ(text.out.find(s), std::string::npos) << s;
        }
    }
    const CliResult bad =
        workbench({"--print", kExample, "--pdf", (dir / "x.pdf").string(), "--forms", "bild"});
    EXPECT_EQ(bad.status, 2);
}

TEST(WorkbenchPrint, FailuresEndWithAStatusAndNoFile) {
    const auto dir = cli_temp_dir("print-failures");
    const auto pdf = dir / "bericht.pdf";
    const std::string missing = (dir / "fehlt" / "bericht.pdf").string();
    const std::string cannot =
        missing + ": Fehler beim Drucken:\n\nDie Datei konnte nicht zum Schreiben geöffnet werden.";
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {"an unknown page",
         {"--print", kExample, "--pdf", pdf.string(), "--pages", "titel"},
         2,
         ""},
        {"no file named", {"--print", kExample}, 2, "--pdf"},
        {"no project",
         {"--print", (dir / "fehlt.fp").string(), "--pdf", pdf.string()},
         1,
         "Fehler beim Laden"},
        // The message names the file it is about.
        {"a folder that is not there", {"--print", kExample, "--pdf", missing}, 1, cannot.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = workbench(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

}  // namespace
