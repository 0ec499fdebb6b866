// The print job: the order of its steps and pages, what a failed step
// shows and what it leaves, and the pages of a PDF file as a reader sees
// them (rendered with poppler's pdftoppm and pdftotext).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <numeric>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "printing/print_fixture.h"
#include "printing/print_job.h"
#include "printing/print_pages.h"
#include "printing/print_settings.h"
#include "support/recording_platform.h"

namespace {

// A target that records its steps ("start", "page", "frame", "end") and
// the pages drawn, and fails the step numbered `fail_at` with `failure`.
class FakeTarget : public PrintTarget {
  public:
    std::int16_t start_doc(const char* name) override {
        document = name;
        return step("start");
    }
    // Returns 0 without recording a step when a page is already open, so repeated calls for the
    // same page show up as one "page". If the step fails, no image is added and the painter stays
    // inactive.
    std::int16_t begin_page() override {
        if (painter_.isActive()) {
            return 0;
        }
        const std::int16_t r = step("page");
        if (r >= 0) {
            // Growing the vector may move the images in it. That is harmless only because the
            // painter is inactive here: it must not be drawing on an element while another is
            // added.
            pages.emplace_back(400, 560, QImage::Format_RGB32);
            pages.back().fill(Qt::white);
            painter_.begin(&pages.back());
        }
        return r;
    }
    QPainter& painter() override { return painter_; }
    QRect page_rect() const override { return {0, 0, 400, 560}; }
    std::int16_t new_frame() override {
        // The painter ends before the step is counted, so the page is closed even when the step
        // fails, and the next begin_page opens a new one.
        painter_.end();
        return step("frame");
    }
    std::int16_t end_doc() override { return step("end"); }

    std::string steps;
    std::string document;
    std::vector<QImage> pages;
    // Counted from 0 over all steps of the job. The default -1 matches no step, so a target left
    // alone succeeds throughout.
    int fail_at = -1;
    std::int16_t failure = 0;

  private:
    // Writes the name down before deciding the result, so a failing step is still the last word in
    // steps. With fail_at 2, "start" and "page" return 0 and "frame" returns the failure, leaving
    // "start page frame".
    std::int16_t step(const char* name) {
        steps += (steps.empty() ? "" : " ") + std::string(name);
        return count_++ == fail_at ? failure : 0;
    }
    // Declared after pages and so destroyed before it: a painter still active at the end lets go
    // of its image while that image exists.
    QPainter painter_;
    int count_ = 0;
};

// Non-white pixels: the page carries a drawing.
int inked(const QImage& page) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // Both values carry an alpha of 255, but only because the pages are in RGB32, which
            // has no transparency of its own. An image with an alpha channel could count clear
            // pixels as ink.
            n += page.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    return n;
}

struct Choice {
    bool overview;
    std::vector<Variable*> variables;
    std::vector<RuleSet*> rule_sets;
    RuleForms forms = RuleForms();
};

// Settings as the dialog leaves them after OK.
PrintSettings* settings_for(const Choice& c) {
    PrintSettings* s = print_settings_create();
    for (Variable* v : c.variables) {
        objlist_append(s->variables, v);
    }
    for (RuleSet* r : c.rule_sets) {
        objlist_append(s->rule_sets, r);
    }
    s->print_overview = c.overview ? 1 : 0;
    s->print_variables = c.variables.empty() ? 0 : 1;
    s->print_rules = c.rule_sets.empty() ? 0 : 1;
    s->rule_text = c.forms.text ? 1 : 0;
    s->rule_table = c.forms.table ? 1 : 0;
    s->rule_matrix = c.forms.matrix ? 1 : 0;
    return s;
}

TEST(PrintJob, EachPartIsOnePageInTheOrderOverviewVariablesRuleSets) {
    PrintProject f;
    struct Case {
        const char* what;
        Choice choice;
        const char* steps;
    };
    // Two variables share one page, so the number of "page frame" pairs follows the parts chosen
    // and not the items in them: one part gives one pair, three parts give three.
    const Case cases[] = {
        {"two variables only", {false, {f.temperatur, f.druck}, {}}, "start page frame end"},
        {"overview only", {true, {}, {}}, "start page frame end"},
        {"all three", {true, {f.ventil}, {f.regler}}, "start page frame page frame page frame end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the check for no boxes covers this job alone.
        RecordingPlatform platform;
        PrintSettings* s = settings_for(c.choice);
        FakeTarget target;
        EXPECT_TRUE(print_job_run(target, *s, f.project, nullptr));
        EXPECT_EQ(target.steps, c.steps);
        EXPECT_EQ(target.document, "Orbweaver");
        for (const QImage& page : target.pages) {
            EXPECT_GT(inked(page), 0);
        }
        EXPECT_TRUE(platform.boxes.empty());
        print_settings_free(s);
    }
}

TEST(PrintJob, AFailedStepEndsTheJobAndIsShownOnlyWhenNotReportedYet) {
    PrintProject f;
    // A mask that clears the SP_NOTREPORTED bit. ANDed with an error code it gives the same error
    // marked as already shown to the user, for which the job must stay silent.
    constexpr std::int16_t reported = ~SP_NOTREPORTED;
    struct Case {
        const char* what;
        int fail_at;  // among start page frame page frame page frame end
        std::int16_t failure;
        const char* steps;
        const char* shown;  // null: no box
    };
    // All three parts are chosen below, so a full run has eight steps, numbered 0 to 7: 2 is the
    // first "frame", 3 the second "page" and 7 the "end". Each expected string stops at the
    // failing step, which shows that neither a further page nor "end" is tried after a failure.
    const Case cases[] = {
        {"the document does not start", 0, SP_ERROR, "start", "General Error"},
        {"cancelled in the print manager on the overview page", 2, SP_USERABORT, "start page frame",
         "Canceled from Print Manager"},
        {"the same, already reported by the system", 2, SP_USERABORT & reported, "start page frame",
         nullptr},
        {"no memory for the second page", 3, SP_OUTOFMEMORY, "start page frame page",
         "Out of memory space"},
        {"the program cancelled", 4, SP_APPABORT, "start page frame page frame",
         "Canceled from Program"},
        {"the disk is full at the end", 7, SP_OUTOFDISK,
         "start page frame page frame page frame end", "Out of disk space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPlatform platform;
        PrintSettings* s = settings_for({true, {f.temperatur}, {f.regler}});
        FakeTarget target;
        target.fail_at = c.fail_at;
        target.failure = c.failure;
        // The window passed here must come back as the owner of the error box, which is checked
        // below.
        EXPECT_FALSE(print_job_run(target, *s, f.project, fake_window(7)));
        EXPECT_EQ(target.steps, c.steps);
        if (c.shown == nullptr) {
            EXPECT_TRUE(platform.boxes.empty());
        } else {
            ASSERT_EQ(platform.boxes.size(), 1u);
            EXPECT_EQ(platform.boxes[0].text, std::string("Fehler beim Drucken:\n\n") + c.shown);
            EXPECT_EQ(platform.boxes[0].owner, fake_window(7));
        }
        print_settings_free(s);
    }
}

TEST(PrintJob, SpoolerTextsAreFoundForReportedAndUnreportedResults) {
    // The results with and without the SP_NOTREPORTED bit must lead to the same text. The AND is
    // computed as int, hence the cast back to 16 bits.
    const struct {
        std::int16_t result;
        const char* text;
    } cases[] = {
        {SP_ERROR, "General Error"},
        {SP_APPABORT, "Canceled from Program"},
        {SP_USERABORT, "Canceled from Print Manager"},
        {SP_OUTOFDISK, "Out of disk space"},
        {SP_OUTOFMEMORY, "Out of memory space"},
        {static_cast<std::int16_t>(SP_OUTOFDISK & ~SP_NOTREPORTED), "Out of disk space"},
        // A result no spooler gives names nothing outside the table.
        {-6, "General Error"},
        {-30000, "General Error"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(spooler_error_text(c.result), c.text) << c.result;
    }
}

// poppler's tools on the file: the output of `program args...`, or null
// when the tool is not installed.
bool run_tool(const QString& program, const QStringList& args, QByteArray* out) {
    QProcess p;
    p.start(program, args);
    // A program that does not start, one that runs longer than 60 seconds and one with a non-zero
    // exit code all give false, and out is then left as it was.
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitCode() != 0) {
        return false;
    }
    *out = p.readAllStandardOutput();
    return true;
}

class PdfJob : public ::testing::Test {
  protected:
    void SetUp() override {
        QByteArray ignored;
        // run_tool is also false when the version call ends with a non-zero exit code, so that
        // alone does not prove the tool absent. The tests are skipped only when the file is not
        // found either.
        if (!run_tool(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}, &ignored) &&
            !QFile::exists(QStringLiteral("/usr/bin/pdftoppm"))) {
            GTEST_SKIP() << "pdftoppm (poppler-utils, scripts/deps.sh) is not installed";
        }
        ASSERT_TRUE(dir.isValid());
    }

    // Gives the result of the job. The target is local, so it is already destroyed when a caller
    // opens the file.
    bool print(const Choice& c, const QString& file) {
        PrintSettings* s = settings_for(c);
        auto target = pdf_target(file.toStdString(), print_page_layout(*s));
        const bool done = print_job_run(*target, *s, f.project, nullptr);
        print_settings_free(s);
        return done;
    }

    // Each page rendered by pdftoppm, in order (it numbers them with as
    // many digits as the last one needs).
    std::vector<QImage> rendered(const QString& file) {
        QByteArray ignored;
        QDir pages_dir(dir.filePath(QStringLiteral("pages")));
        // No page left over from an earlier file.
        pages_dir.removeRecursively();
        EXPECT_TRUE(QDir().mkpath(pages_dir.path()));
        EXPECT_TRUE(run_tool(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                              file, pages_dir.filePath(QStringLiteral("page"))},
                             &ignored));
        std::vector<QImage> pages;
        // page-1.png, or page-01.png and so on: by name, all of one width.
        for (const QString& name :
             pages_dir.entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name)) {
            QImage page(pages_dir.filePath(name));
            if (!page.isNull()) {
                pages.push_back(page.convertToFormat(QImage::Format_RGB32));
            }
        }
        return pages;
    }

    // With `layout` the lines as they stand on the page, the columns of a
    // table or matrix side by side.
    QString text_of_page(const QString& file, int page, bool layout = false) {
        QByteArray out;
        const QString n = QString::number(page);
        QStringList args{QStringLiteral("-f"), n, QStringLiteral("-l"), n};
        if (layout) {
            args << QStringLiteral("-layout");
        }
        EXPECT_TRUE(
            run_tool(QStringLiteral("pdftotext"), args << file << QStringLiteral("-"), &out));
        return QString::fromUtf8(out);
    }

    // The text of every page of the file.
    QString whole_text(const QString& file) {
        QByteArray out;
        EXPECT_TRUE(run_tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, &out));
        return QString::fromUtf8(out);
    }

    // What the pages print inside their frames, without the head and the
    // foot (A4 in points, the frame's top line below the title box and the
    // foot's line above the bottom margin left out).
    QString body_text(const QString& file) {
        QByteArray out;
        EXPECT_TRUE(
            run_tool(QStringLiteral("pdftotext"),
                     {QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"),
                      QStringLiteral("72"), QStringLiteral("-W"), QStringLiteral("600"),
                      QStringLiteral("-H"), QStringLiteral("700"), file, QStringLiteral("-")},
                     &out));
        return QString::fromUtf8(out);
    }

    PrintProject f;
    // Catches the error boxes of the jobs, so that a test can check their text or that there were
    // none.
    RecordingPlatform platform;
    QTemporaryDir dir;
};

// Every page: the project and its file at the head with the records shown,
// the author, the date and "Seite n von m" at the foot; the document's
// title is the project's name.
TEST_F(PdfJob, EveryPageNamesTheProjectTheDateAndItsNumber) {
    auto* info = static_cast<ProjectInfo*>(mem_alloc(sizeof(ProjectInfo)));
    text_set(info->name, "Kessel", kInfoNameChars);
    text_set(info->author, "Jürgen Maß", kAuthorChars);
    text_set(info->department, "Regelungstechnik", kDepartmentChars);
    f.project->info = info;
    const CalendarDate day{2027, 1, 2};
    today_set_date(&day);
    const QString file = dir.filePath(QStringLiteral("bericht.pdf"));
    const bool printed = print({true, {f.temperatur, f.druck, f.ventil}, {f.regler}}, file);
    today_set_date(nullptr);
    ASSERT_TRUE(printed);
    const int n = static_cast<int>(rendered(file).size());
    ASSERT_EQ(n, 3);
    const char* const shown[] = {"", "Temperatur, Druck, Ventil", "Regler"};
    for (int page = 1; page <= n; ++page) {
        SCOPED_TRACE(page);
        const QString text = text_of_page(file, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Kessel — Kessel.fp")));
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown[page - 1])));
        EXPECT_TRUE(text.contains(QStringLiteral("Jürgen Maß (Regelungstechnik)")));
        EXPECT_TRUE(text.contains(QStringLiteral("02.01.2027")));
        EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von 3").arg(page)));
    }
    QByteArray meta;
    ASSERT_TRUE(run_tool(QStringLiteral("pdfinfo"), {file}, &meta));
    EXPECT_TRUE(
        QString::fromUtf8(meta).contains(QRegularExpression(QStringLiteral("Title: +Kessel\n"))))
        << meta.toStdString();
    EXPECT_TRUE(QString::fromUtf8(meta).contains(
        QRegularExpression(QStringLiteral("Author: +Jürgen Maß\n"))))
        << meta.toStdString();
}

TEST_F(PdfJob, TwoVariablesAloneMakeOnePageShowingBoth) {
    text_set(f.temperatur->unit, "°C", kNameChars);
    const QString file = dir.filePath(QStringLiteral("variablen.pdf"));
    ASSERT_TRUE(print({false, {f.temperatur, f.druck}, {}}, file));
    const std::vector<QImage> pages = rendered(file);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(inked(pages[0]), 0);
    const QString text = text_of_page(file, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Variablen")));
    EXPECT_TRUE(text.contains(QStringLiteral("Temperatur (°C)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Druck")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ventil")));
    // The legend; under each chart its round values, its grid; the
    // defuzzification only under an output.
    EXPECT_TRUE(text.contains(QStringLiteral("warm")));
    const QString laid = text_of_page(file, 1, true);
    const auto line = [&laid](const char* pattern) {
        return laid.contains(
            QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::MultilineOption));
    };
    EXPECT_TRUE(line("^\\s*0\\s+2\\s+4\\s+6\\s+8\\s+10\\s*$")) << laid.toStdString();
    EXPECT_TRUE(line("^\\s*0\\s+20\\s+40\\s+60\\s+80\\s+100\\s*$"));
    EXPECT_TRUE(text.contains(QStringLiteral("Raster: 101 Punkte, Schritt 1 °C")));
    EXPECT_TRUE(text.contains(QStringLiteral("Raster: 101 Punkte, Schritt 0.1")));
    EXPECT_FALSE(text.contains(QStringLiteral("Defuzzifizierung")));
    // The grades at the left of each chart.
    EXPECT_EQ(text.count(
                  QRegularExpression(QStringLiteral("^0.5$"), QRegularExpression::MultilineOption)),
              2);
}

// An output variable names how it is defuzzified; singletons are named as
// such.
TEST_F(PdfJob, AnOutputVariableNamesItsDefuzzification) {
    const struct {
        std::int16_t method;
        std::int16_t curves;
        const char* shown;
    } cases[] = {
        {DEFUZZ_COG, CURVE_FUNCTION, "Defuzzifizierung: Schwerpunkt"},
        {DEFUZZ_MAX_LEFT, CURVE_FUNCTION, "Defuzzifizierung: Maximalhöhe (linker Vorrang)"},
        {DEFUZZ_MAX_RIGHT, CURVE_SINGLETON,
         "Defuzzifizierung: Maximalhöhe (rechter Vorrang), Singletons"},
    };
    ASSERT_EQ(f.ventil->kind, VAR_OUTPUT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        f.ventil->defuzzify_method = c.method;
        f.ventil->curve_type = c.curves;
        const QString file = dir.filePath(QStringLiteral("ausgang.pdf"));
        ASSERT_TRUE(print({false, {f.temperatur, f.ventil}, {}}, file));
        const QString text = whole_text(file);
        EXPECT_EQ(text.count(QStringLiteral("Defuzzifizierung")), 1);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
    }
}

TEST_F(PdfJob, AllThreePartsMakeThreePagesInOrder) {
    const QString file = dir.filePath(QStringLiteral("alles.pdf"));
    ASSERT_TRUE(print({true, {f.temperatur, f.druck, f.ventil}, {f.regler}}, file));
    const std::vector<QImage> pages = rendered(file);
    ASSERT_EQ(pages.size(), 3u);
    for (const QImage& page : pages) {
        EXPECT_GT(inked(page), 0);
    }
    // The overview shows the rule net: its symbols carry the names.
    const QString overview = text_of_page(file, 1);
    EXPECT_TRUE(overview.contains(QStringLiteral("Regelmengenübersicht")));
    EXPECT_TRUE(overview.contains(QStringLiteral("Regler")));
    EXPECT_TRUE(overview.contains(QStringLiteral("Ventil")));
    EXPECT_TRUE(text_of_page(file, 2).contains(QStringLiteral("Variablen")));
    const QString rules = text_of_page(file, 3);
    EXPECT_TRUE(rules.contains(QStringLiteral("Regelmengen")));
    EXPECT_TRUE(rules.contains(QStringLiteral("Regler")));
    // The rule built in the fixture with OP_AND, written out as a sentence: the operator appears
    // as UND between its two conditions.
    EXPECT_TRUE(rules.contains(QStringLiteral("WENN (Temperatur IST warm) UND (Druck IST hoch)")));
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(PdfJob, ARuleSetThatCanBeShownAsATableGetsItsTable) {
    // "Kette" nests an AND under an OR: no table shows that.
    Variable* klappe = builder::variable(f.project, "Klappe", {"offen"}, 101, 0.0, 1.0);
    // Uses the fixture's two inputs but an output of its own, and is added to the project after
    // Regler.
    RuleSet* kette = builder::rule_set(f.project, "Kette", {f.temperatur, f.druck}, {klappe});
    FuzzyOp* both = builder::op(
        kette, OP_AND,
        {builder::node(kette, f.temperatur, "warm"), builder::node(kette, f.druck, "hoch")});
    builder::conclude(builder::op(kette, OP_OR, {both, builder::node(kette, f.temperatur, "kalt")}),
                      kette, member_find(klappe, "offen"));
    // Both preconditions are asserted first, because the count of exactly one table header below
    // only means something if one rule set has a table and the other has none.
    ASSERT_TRUE(ruleset_can_show(f.regler, EDIT_TABLE));
    ASSERT_FALSE(ruleset_can_show(kette, EDIT_TABLE));

    const QString file = dir.filePath(QStringLiteral("regeln.pdf"));
    ASSERT_TRUE(print({false, {}, {kette, f.regler}}, file));
    const QString text = text_of_page(file, 1);
    // The OR was built with the AND group as its first operand, yet the text gives the single
    // condition first and then the group in its own parentheses.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "WENN (Temperatur IST kalt) ODER ((Temperatur IST warm) UND (Druck IST hoch))")))
        << text.toStdString();
    // One table: its header once, the operator's name in its row.
    EXPECT_EQ(text.count(QStringLiteral("Nr.")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Und")));
    // The sets are printed in the order of the chosen list, where Kette comes first, and not in
    // the order in which they were added to the project.
    EXPECT_LT(text.indexOf(QStringLiteral("Kette")), text.indexOf(QStringLiteral("Regler")));
}

// Each attribute in the legend, however many a variable has: the legend
// takes more columns beside its chart.
TEST_F(PdfJob, TheLegendNamesEveryAttribute) {
    std::vector<std::string> names;
    // Two digits keep any name from being part of another. Without the zero, "A1" would be found
    // inside "A10" and a missing entry would go unnoticed.
    for (int k = 1; k <= 30; ++k) {
        names.push_back(QString::asprintf("A%02d", k).toStdString());
    }
    // These pointers lead into the strings of names, which must therefore stay unchanged until the
    // variable has been built.
    std::vector<const char*> members;
    for (const std::string& n : names) {
        members.push_back(n.c_str());
    }
    Variable* stufe = builder::variable(f.project, "Stufe", members, 101, 0.0, 1.0);
    const QString file = dir.filePath(QStringLiteral("legende.pdf"));
    ASSERT_TRUE(print({false, {f.temperatur, f.druck, f.ventil, stufe}, {}}, file));
    // Only the first page is read, so all 30 names must stand there, beside the charts of three
    // other variables.
    const QString text = text_of_page(file, 1);
    for (const std::string& n : names) {
        EXPECT_TRUE(text.contains(QString::fromStdString(n))) << n;
    }
}

// A part too long for its page goes on over further pages under its
// title, each line and variable printed once, not shrunk onto one page.
TEST_F(PdfJob, ALongPartGoesOnOverFurtherPages) {
    std::vector<std::string> names;
    for (int k = 1; k <= 90; ++k) {
        names.push_back(QString::asprintf("S%02d", k).toStdString());
    }
    std::vector<const char*> members;
    for (const std::string& n : names) {
        members.push_back(n.c_str());
    }
    Variable* stufe = builder::variable(f.project, "Stufe", members, 101, 0.0, 1.0);
    RuleSet* lang = builder::rule_set(f.project, "Lang", {stufe, f.druck}, {f.ventil});
    for (Member* m : objlist_items<Member>(stufe->members)) {
        builder::rule(lang, OP_AND, {m, member_find(f.druck, "hoch")},
                      member_find(f.ventil, "auf"));
    }
    ASSERT_TRUE(ruleset_can_show(lang, EDIT_TABLE));
    std::vector<Variable*> many;
    for (int k = 0; k < 10; ++k) {
        many.push_back(builder::variable(f.project, names[static_cast<std::size_t>(k)].c_str(),
                                         {"tief", "hoch"}, 101, 0.0, 1.0));
    }

    struct Case {
        const char* what;
        Choice choice;
        const char* title;
        std::vector<QString> each_once;
    };
    std::vector<QString> rules;
    for (const std::string& n : names) {
        rules.push_back(QStringLiteral("WENN (Stufe IST %1) UND (Druck IST hoch)")
                            .arg(QString::fromStdString(n)));
    }
    rules.push_back(QStringLiteral("WENN (Temperatur IST warm) UND (Druck IST hoch)"));
    std::vector<QString> variables;
    for (int k = 0; k < 10; ++k) {
        variables.push_back(QString::fromStdString(names[static_cast<std::size_t>(k)]));
    }
    const Case cases[] = {
        {"90 rules with their table", {false, {}, {f.regler, lang}}, "Regelmengen", rules},
        {"ten variables", {false, many, {}}, "Variablen", variables},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("lang.pdf"));
        ASSERT_TRUE(print(c.choice, file));
        const int n = static_cast<int>(rendered(file).size());
        EXPECT_GE(n, 2);
        QString all;
        for (int page = 1; page <= n; ++page) {
            const QString text = text_of_page(file, page);
            EXPECT_TRUE(text.contains(QLatin1String(c.title))) << page;
            // Every page's foot numbers it among all of them.
            EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(n))) << page;
            // The head names the records of the page in one line ("S01,
            // S02, ..."); the count is of what the page itself prints.
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                if (!line.contains(QStringLiteral(", "))) {
                    all += line + QLatin1Char('\n');
                }
            }
        }
        for (const QString& once : c.each_once) {
            EXPECT_EQ(all.count(once), 1) << once.toStdString();
        }
    }
    // The table cut between pages: each page of it under its header.
    const QString file = dir.filePath(QStringLiteral("lang.pdf"));
    ASSERT_TRUE(print({false, {}, {lang}}, file));
    const int n = static_cast<int>(rendered(file).size());
    int headers = 0;
    for (int page = 1; page <= n; ++page) {
        headers += static_cast<int>(text_of_page(file, page).count(QStringLiteral("Nr.")));
    }
    EXPECT_GE(headers, 2);
    EXPECT_TRUE(text_of_page(file, n).contains(QStringLiteral("Nr.")));
}

// Whatever the count, every variable and every row of a rule table is
// printed exactly once: no page of a part is left out, however little the
// last one holds. Each variable's name and each rule's attribute is its own,
// so the text of the whole file tells every one apart; a rule's attribute
// stands in its rule text and in its table row.
TEST_F(PdfJob, EveryVariableAndEveryTableRowIsPrintedOnce) {
    const QString file = dir.filePath(QStringLiteral("alle.pdf"));
    std::vector<Variable*> gauges;
    for (int k = 1; k <= 17; ++k) {
        gauges.push_back(
            builder::variable(f.project, QString::asprintf("Messung%02d", k).toStdString().c_str(),
                              {"tief", "hoch"}, 101, 0.0, 1.0));
    }
    // One page holds eight: one, a full page, a page and one more, two
    // pages and one more.
    for (const std::size_t n : {1u, 8u, 9u, 16u, 17u}) {
        SCOPED_TRACE(n);
        const std::vector<Variable*> chosen(gauges.begin(),
                                            gauges.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_TRUE(print({false, chosen, {}}, file));
        // On the pages themselves; the heads name them too.
        const QString text = body_text(file);
        for (std::size_t k = 0; k < gauges.size(); ++k) {
            EXPECT_EQ(text.count(QString::fromUtf8(gauges[k]->name)), k < n ? 1 : 0)
                << gauges[k]->name;
        }
    }

    // Tables of as many rules as the page count changes over.
    for (const int n : {20, 49, 61, 90}) {
        SCOPED_TRACE(n);
        std::vector<std::string> names;
        std::vector<const char*> members;
        for (int k = 1; k <= n; ++k) {
            names.push_back(QString::asprintf("Stufe%03d", k).toStdString());
        }
        for (const std::string& name : names) {
            members.push_back(name.c_str());
        }
        Project* p = project_create();
        project_new(p, "", "", "");
        Variable* stufe = builder::variable(p, "Stufe", members, 101, 0.0, 1.0);
        Variable* ventil = builder::variable(p, "Ventil", {"auf"}, 101, 0.0, 1.0);
        RuleSet* r = builder::rule_set(p, "Tabelle", {stufe}, {ventil});
        for (Member* m : objlist_items<Member>(stufe->members)) {
            builder::rule(r, OP_AND, {m}, member_find(ventil, "auf"));
        }
        ASSERT_TRUE(ruleset_can_show(r, EDIT_TABLE));
        PrintSettings* s = settings_for({false, {}, {r}});
        bool done = false;
        {
            auto target = pdf_target(file.toStdString(), print_page_layout(*s));
            done = print_job_run(*target, *s, p, nullptr);
        }
        print_settings_free(s);
        ASSERT_TRUE(done);
        // In its rule text, its table row and its row of the matrix.
        const QString text = whole_text(file);
        for (const std::string& name : names) {
            EXPECT_EQ(text.count(QString::fromStdString(name)), 3) << name;
        }
        project_free(p);
    }
}

TEST_F(PdfJob, AJobThatCannotWriteOrDoesNotEndLeavesNoFile) {
    // Into a folder that is not there: the end fails and is shown.
    const QString nowhere = dir.filePath(QStringLiteral("fehlt/bericht.pdf"));
    EXPECT_FALSE(print({true, {}, {}}, nowhere));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "Fehler beim Drucken:\n\nDie Datei konnte nicht zum Schreiben geöffnet werden.");
    EXPECT_FALSE(QFile::exists(nowhere));

    // Abandoned after its first page: an old file stays as it was.
    const QString old = dir.filePath(QStringLiteral("alt.pdf"));
    {
        // The inner block closes the file, and so writes its content out, before the target is
        // given the same path.
        QFile out(old);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("alt");
    }
    PrintSettings* s = settings_for({true, {}, {}});
    {
        // The target is driven by hand, since print_job_run would go on to the end. Leaving the
        // block without end_doc destroys it with the document unfinished.
        auto target = pdf_target(old.toStdString(), print_page_layout(*s));
        ASSERT_EQ(target->start_doc("Orbweaver"), 0);
        ASSERT_EQ(target->begin_page(), 0);
        ASSERT_EQ(target->new_frame(), 0);
    }
    print_settings_free(s);
    QFile in(old);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("alt"));
    // Hidden files are listed too, so a temporary file left beside the old one would raise the
    // count above 1.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The rule-set part as an engineer reads it: the rule text numbers its
// rules as the table numbers its rows, both in the order of the rule set's
// rules (here not that of their attributes), each number once in each, and
// no rule's "WENN" is left at a page's foot with its "DANN" on the next.
TEST_F(PdfJob, TextAndTableNumberTheRulesAlikeAndNoRuleIsCut) {
    std::vector<std::string> names;
    for (int k = 1; k <= 40; ++k) {
        names.push_back(QString::asprintf("S%02d", k).toStdString());
    }
    std::vector<const char*> members;
    for (const std::string& n : names) {
        members.push_back(n.c_str());
    }
    Variable* stufe = builder::variable(f.project, "Stufe", members, 101, 0.0, 1.0);
    Variable* lage = builder::variable(f.project, "Lage", {"oben", "unten"}, 101, 0.0, 1.0);
    RuleSet* folge = builder::rule_set(f.project, "Folge", {stufe, lage}, {f.ventil});
    // From the last attribute to the first; one rule weighted.
    for (int k = 39; k >= 0; --k) {
        for (const char* l : {"unten", "oben"}) {
            Member* s = member_find(stufe, names[static_cast<std::size_t>(k)].c_str());
            FuzzyOp* op = builder::op(folge, OP_AND,
                                      {builder::node(folge, s), builder::node(folge, lage, l)});
            FuzzyOp* to = op;
            if (k == 20 && l[0] == 'o') {
                to = builder::op(folge, OP_WEIGHT, {op}, 0.5);
            }
            builder::conclude(to, folge, member_find(f.ventil, k % 2 ? "auf" : "zu"));
        }
    }
    ASSERT_TRUE(ruleset_can_show(folge, EDIT_TABLE));
    const QString file = dir.filePath(QStringLiteral("folge.pdf"));
    ASSERT_TRUE(print({false, {}, {folge}}, file));
    const int n = static_cast<int>(rendered(file).size());
    ASSERT_GE(n, 3);

    const QRegularExpression text_rule(
        QStringLiteral("^\\s*(\\d+)\\s+WENN \\(Stufe IST (S\\d\\d)\\) UND \\(Lage IST (\\w+)\\)"));
    const QRegularExpression then(QStringLiteral("^\\s+DANN "));
    const QRegularExpression table_row(
        QStringLiteral("^\\s*(\\d+)\\s+(S\\d\\d)\\s+(oben|unten)\\s"));
    std::vector<int> text_numbers;
    std::vector<int> table_numbers;
    QStringList text_rules;
    QStringList table_rules;
    for (int page = 1; page <= n; ++page) {
        SCOPED_TRACE(page);
        const QStringList lines = text_of_page(file, page, true).split(QLatin1Char('\n'));
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (const auto m = text_rule.match(lines[l]); m.hasMatch()) {
                text_numbers.push_back(m.captured(1).toInt());
                text_rules << m.captured(2) + m.captured(3);
                // Its conclusion is the next line, on the same page.
                ASSERT_LT(l + 1, lines.size());
                EXPECT_TRUE(then.match(lines[l + 1]).hasMatch()) << lines[l].toStdString();
            } else if (const auto t = table_row.match(lines[l]); t.hasMatch()) {
                table_numbers.push_back(t.captured(1).toInt());
                table_rules << t.captured(2) + t.captured(3);
            }
        }
    }
    std::vector<int> one_to_80(80);
    std::iota(one_to_80.begin(), one_to_80.end(), 1);
    EXPECT_EQ(text_numbers, one_to_80);
    EXPECT_EQ(table_numbers, one_to_80);
    EXPECT_EQ(text_rules, table_rules);
    ASSERT_FALSE(text_rules.isEmpty());
    EXPECT_EQ(text_rules.front(), QStringLiteral("S40unten"));
    const QString all = whole_text(file);
    EXPECT_EQ(all.count(QStringLiteral("WENN")), 80);
    EXPECT_EQ(all.count(QStringLiteral("DANN")), 80);
    EXPECT_EQ(all.count(QStringLiteral("DANN 0.500000 * (Ventil IST zu)")), 1);
}

// Past 9999 rules the window writes "----", but a printed table is read by
// its numbers: every rule keeps its own.
TEST_F(PdfJob, APrintedTableNumbersRulesPast9999) {
    std::vector<std::string> names;
    for (int k = 0; k < 101; ++k) {
        names.push_back(QString::asprintf("M%03d", k).toStdString());
    }
    std::vector<const char*> members;
    for (const std::string& n : names) {
        members.push_back(n.c_str());
    }
    Variable* a = builder::variable(f.project, "A", members, 256, 0.0, 1.0);
    Variable* b = builder::variable(f.project, "B", members, 256, 0.0, 1.0);
    RuleSet* grid = builder::rule_set(f.project, "Gitter", {a, b}, {f.ventil});
    Member* auf = member_find(f.ventil, "auf");
    for (Member* x : objlist_items<Member>(a->members)) {
        for (Member* y : objlist_items<Member>(b->members)) {
            builder::conclude(
                builder::op(grid, OP_AND, {builder::node(grid, x), builder::node(grid, y)}), grid,
                auf);
        }
    }
    const QString file = dir.filePath(QStringLiteral("gitter.pdf"));
    ASSERT_TRUE(print({false, {}, {grid}, {false, true, false}}, file));
    QByteArray out;
    ASSERT_TRUE(run_tool(QStringLiteral("pdftotext"),
                         {QStringLiteral("-layout"), file, QStringLiteral("-")}, &out));
    const QString text = QString::fromUtf8(out);
    EXPECT_FALSE(text.contains(QStringLiteral("----")));
    for (const char* n : {"9999", "10000", "10201"}) {
        const QRegularExpression row(QStringLiteral("^\\s*%1\\s+M\\d{3}\\s+M\\d{3}\\s").arg(n),
                                     QRegularExpression::MultilineOption);
        EXPECT_EQ(text.count(row), 1) << n;
    }
}

// The forms chosen in the dialog, each alone: the others are left out, and a
// rule set that cannot show the one chosen says why.
TEST_F(PdfJob, EachRuleFormIsPrintedOnlyWhenChosen) {
    Variable* klappe = builder::variable(f.project, "Klappe", {"offen"}, 101, 0.0, 1.0);
    RuleSet* kette = builder::rule_set(f.project, "Kette", {f.temperatur, f.druck}, {klappe});
    FuzzyOp* both = builder::op(
        kette, OP_AND,
        {builder::node(kette, f.temperatur, "warm"), builder::node(kette, f.druck, "hoch")});
    builder::conclude(builder::op(kette, OP_OR, {both, builder::node(kette, f.temperatur, "kalt")}),
                      kette, member_find(klappe, "offen"));
    struct Case {
        const char* what;
        RuleForms forms;
        std::vector<const char*> shown;
        std::vector<const char*> not_shown;
        const char* layout_line;  // a line of the page as laid out, or null
    };
    const Case cases[] = {
        {"the text alone",
         {true, false, false},
         {"WENN (Temperatur IST warm)"},
         {"Nr.", "Regelmatrix", "Nicht als"},
         nullptr},
        {"the table alone",
         {false, true, false},
         {"Nr.", "Nicht als Regeltabelle darstellbar: Eine Regel hat verschachtelte Operatoren"},
         {"WENN", "Regelmatrix"},
         nullptr},
        {"the matrix alone",
         {false, false, true},
         {"Regelmatrix Ventil: Zeilen Temperatur, Spalten Druck",
          "Nicht als Regelmatrix darstellbar: Eine Regel hat verschachtelte Operatoren"},
         {"WENN", "Nr."},
         "^\\s*warm\\s+auf\\s*$"},
        {"all three",
         {true, true, true},
         {"WENN", "Nr.", "Regelmatrix"},
         {"Nicht als"},
         "^\\s*hoch\\s*$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("formen.pdf"));
        ASSERT_TRUE(print({false, {}, {f.regler, kette}, c.forms}, file));
        const QString text = whole_text(file);
        for (const char* s : c.shown) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
        }
        for (const char* s : c.not_shown) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;
        }
        if (c.layout_line) {
            const QString laid = text_of_page(file, 1, true);
            EXPECT_TRUE(laid.contains(QRegularExpression(QString::fromUtf8(c.layout_line),
                                                         QRegularExpression::MultilineOption)))
                << laid.toStdString();
        }
    }
}

// The overview fills its page: landscape for a net wider than tall,
// portrait for one taller than wide, the project's description under the
// net; a net too large for legible names goes on over further pages, each
// with its part named at the head and the names never below 7 points.
TEST_F(PdfJob, TheOverviewFillsItsPageAndGoesOnWhereItCannotFit) {
    auto* info = static_cast<ProjectInfo*>(mem_alloc(sizeof(ProjectInfo)));
    text_set(info->name, "Netz", kInfoNameChars);
    text_set(info->description, "Regelung des Kessels mit Vorsteuerung", kDescriptionChars);
    f.project->info = info;
    struct Case {
        const char* what;
        int count;         // variables, named V01, V02, ...
        int dx, dy;        // their step in the net
        const char* size;  // of the first page
        bool tiled;
    };
    const Case cases[] = {
        {"a row", 4, 150, 0, "842 x 595", false},
        {"a column", 4, 0, 80, "595 x 842", false},
        {"a long row", 60, 300, 0, "842 x 595", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project* p = f.project;
        std::vector<Variable*> chain;
        for (int k = 0; k < c.count; ++k) {
            Variable* v = builder::variable(
                p, QString::asprintf("V%02d", k + 1).toStdString().c_str(), {"a"}, 101, 0.0, 1.0);
            v->net_x = static_cast<std::int16_t>(k * c.dx);
            v->net_y = static_cast<std::int16_t>(k * c.dy);
            chain.push_back(v);
        }
        const QString file = dir.filePath(QStringLiteral("netz.pdf"));
        ASSERT_TRUE(print({true, {}, {}}, file));
        QByteArray meta;
        ASSERT_TRUE(run_tool(QStringLiteral("pdfinfo"), {file}, &meta));
        EXPECT_TRUE(QString::fromUtf8(meta).contains(
            QRegularExpression(QStringLiteral("Page size: +%1 pts").arg(c.size))))
            << meta.toStdString();
        const int n = static_cast<int>(rendered(file).size());
        EXPECT_EQ(n > 1, c.tiled) << n;
        QString all;
        for (int page = 1; page <= n; ++page) {
            const QString text = text_of_page(file, page);
            all += text;
            EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(n)));
            if (c.tiled) {
                EXPECT_TRUE(text.contains(QStringLiteral("Teil %1 von %2").arg(page).arg(n)));
            }
            // The description once, on the first page.
            EXPECT_EQ(text.contains(QStringLiteral("Regelung des Kessels mit Vorsteuerung")),
                      page == 1);
        }
        for (const Variable* v : chain) {
            EXPECT_TRUE(all.contains(QString::fromUtf8(v->name))) << v->name;
        }
        // The names' height on paper, from the words' boxes in points.
        QByteArray boxes;
        ASSERT_TRUE(
            run_tool(QStringLiteral("pdftotext"),
                     {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                      QStringLiteral("1"), QStringLiteral("-bbox"), file, QStringLiteral("-")},
                     &boxes));
        const QRegularExpression word(
            QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">V01<"));
        const auto m = word.match(QString::fromUtf8(boxes));
        ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
        const double height = m.captured(2).toDouble() - m.captured(1).toDouble();
        EXPECT_GE(height, 7.0);
        EXPECT_LE(height, 20.0);
        for (Variable* v : chain) {
            variable_delete(p, v);
        }
    }
}

// The paper of the settings on every page but an overview that turns
// its own way; a set-up's margins are kept.
TEST_F(PdfJob, ThePagesAreOfThePaperChosen) {
    const struct {
        const char* what;
        std::int16_t paper;
        std::int16_t landscape;
        const char* size;
    } cases[] = {
        {"A4 portrait", QPageSize::A4, 0, "595 x 842 pts \\(A4\\)"},
        {"A4 landscape", QPageSize::A4, 1, "842 x 595 pts \\(A4\\)"},
        {"Letter portrait", QPageSize::Letter, 0, "612 x 792 pts \\(letter\\)"},
        {"Letter landscape", QPageSize::Letter, 1, "792 x 612 pts \\(letter\\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettings* s = settings_for({false, {f.temperatur}, {f.regler}});
        s->paper = c.paper;
        s->landscape = c.landscape;
        const QString file = dir.filePath(QStringLiteral("papier.pdf"));
        bool done = false;
        {
            auto target = pdf_target(file.toStdString(), print_page_layout(*s));
            done = print_job_run(*target, *s, f.project, nullptr);
        }
        print_settings_free(s);
        ASSERT_TRUE(done);
        for (const char* page : {"1", "2"}) {
            QByteArray meta;
            ASSERT_TRUE(run_tool(QStringLiteral("pdfinfo"),
                                 {QStringLiteral("-f"), QString::fromUtf8(page),
                                  QStringLiteral("-l"), QString::fromUtf8(page), file},
                                 &meta));
            EXPECT_TRUE(QString::fromUtf8(meta).contains(
                QRegularExpression(QStringLiteral("Page +%1 size: +%2").arg(page, c.size))))
                << meta.toStdString();
        }
    }
    PrintSettings* s = settings_for({true, {}, {}});
    s->devmode = new QPrinter(QPrinter::HighResolution);
    s->devmode->setPageMargins(QMarginsF(5, 6, 7, 8), QPageLayout::Millimeter);
    s->paper = QPageSize::Letter;
    const QPageLayout layout = print_page_layout(*s);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).left(), 5.0, 0.01);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).bottom(), 8.0, 0.01);
    print_settings_free(s);
}

}  // namespace
