// The writer: what it writes reads back as the same project and writes again
// as the same bytes; saving replaces a file only when the new one is
// complete. And no damaged file crashes or leaks the reader.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "projectfile/fp_bytes.h"
#include "projectfile/project_file.h"
#include "projectfile/sample_projects.h"
#include "support/memory_fill.h"
#include "support/project_bytes.h"
#include "support/recording_platform.h"
#include "support/unprivileged.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class RoundTripTest : public ::testing::Test {
  protected:
    void SetUp() override { grade_levels = kDefaultGradeLevels; }
    void TearDown() override {
        EXPECT_TRUE(mem_clean());
        grade_levels = kDefaultGradeLevels;
    }
    RecordingPlatform platform;
};

// Reads bytes into a fresh project, writes it again, frees it.
Bytes reread(const Bytes& bytes) {
    Project* p = project_create();
    Bytes out;
    if (project_read_bytes(p, bytes.data(), bytes.size())) {
        out = bytes_of(p);
    }
    project_free(p);
    return out;
}

TEST_F(RoundTripTest, GeneratedProjectsComeBackByteForByte) {
    struct Shape {
        const char* name;
        Project* (*make)();
    };
    const Shape shapes[] = {
        {"full", [] { return sample::full_project(12); }},
        {"full, all nodes at one place", [] { return sample::full_project(0); }},
        {"empty", sample::empty_project},
        {"loose", sample::loose_project},
        {"matrix", [] { return sample::matrix_project(5); }},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        Project* p = s.make();
        const Bytes first = bytes_of(p);
        project_free(p);
        const Bytes second = reread(first);
        EXPECT_EQ(second, first);
        EXPECT_EQ(reread(second), second);
    }
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(RoundTripTest, TheFullProjectReadsBackItsContents) {
    grade_levels = 1000;
    Project* p = sample::full_project();
    const Bytes bytes = bytes_of(p);
    project_free(p);
    grade_levels = 256;
    p = project_create();
    ASSERT_EQ(project_read_bytes(p, bytes.data(), bytes.size()), 1);
    EXPECT_EQ(grade_levels, 1000);
    EXPECT_STREQ(p->info->author, "Jürgen Maß");
    auto* temp = static_cast<Variable*>(objlist_first(p->variables));
    EXPECT_STREQ(temp->unit, "°C");
    EXPECT_EQ(temp->lower_bound, -20.0);
    EXPECT_STREQ(sample::member_at(temp, 1)->name, "mäßig");
    auto* pump = static_cast<Variable*>(objlist_last(p->variables));
    EXPECT_STREQ(pump->dll_name, "kanäle.so");
    EXPECT_EQ(pump->curve_type, CURVE_SINGLETON);
    auto* r1 = static_cast<RuleSet*>(objlist_first(p->rule_sets));
    auto* r2 = static_cast<RuleSet*>(objlist_last(p->rule_sets));
    EXPECT_STREQ(r1->name, "Kühlregeln");
    ASSERT_EQ(r1->text_size,
              std::strlen("WENN Temperatur = kalt UND Änderung = fällt DANN Ventil = zu\r\n"));
    EXPECT_EQ(std::string(static_cast<char*>(r1->text), 5), "WENN ");
    std::vector<double> params;
    for (FuzzyOp* n : objlist_items<FuzzyOp>(r2->nodes)) {
        if (n->kind == NODE_OPERATOR) {
            params.push_back(n->param);
        }
    }
    EXPECT_EQ(params, (std::vector<double>{0.75, 1.0, 0.25, 1.0, 1.0, 1.0}));
    // The source lists and the rebuilt node links agree.
    Member* aus = sample::member_at(pump, 0);
    EXPECT_EQ(objlist_count(aus->sources), 2);
    FuzzyOp* aus_node = ruleset_member_node(r2, aus);
    EXPECT_TRUE(objlist_same(aus->sources, aus_node->inputs));
    ASSERT_EQ(p->extra_size, 300);
    EXPECT_EQ(static_cast<std::uint8_t*>(p->extra_data)[299],
              static_cast<std::uint8_t>(299 * 7 + 3));
    project_free(p);
}

// An old-generation file: one input variable with one attribute whose last
// point stands at x = resolution, and one rule set holding its attribute
// node and an operator of `op_type` fed by it (weightings with 0.5), then
// (for a weighting) a 4-byte trailing block.
Bytes old_file(std::int16_t op_type) {
    using namespace fpb;
    fpb::Bytes f;
    f.magic_old().header_old(1, 1, 1, 2).project(true, true, true).description("Alt", "");
    Var v;
    v.members = v.input_of = true;
    variable(f, v, false);
    Attr a;
    a.points = true;
    attribute(f, a);
    point(f, 0, 0);
    point(f, 256, 255).end().end();
    f.refs({1}).end();
    Rs r;
    r.inputs = r.nodes = true;
    rule_set(f, r, false).refs({1});
    node(f, Node{1, 0, 1, 0, 0, 1, 0, 0});
    node(f, Node{2, 1, 2, 0, 0, static_cast<std::uint16_t>(op_type), 1, 0});
    if (op_type == OP_WEIGHT) {
        param(f, 0.5);
    }
    f.end().end();
    if (op_type == OP_WEIGHT) {
        f.u16(0x0800).zeros(4);
    }
    return f.b;
}

TEST_F(RoundTripTest, AnOldFileIsWrittenInTheNewGeneration) {
    const Bytes converted = reread(old_file(OP_AND));
    ASSERT_FALSE(converted.empty());
    EXPECT_EQ(converted[0], 0x92);
    EXPECT_EQ(converted[1], 0x73);
    EXPECT_EQ(converted[2], 130);
    EXPECT_EQ(converted[2 + 2 + 8], 0x0F);
    EXPECT_EQ(reread(converted), converted);
    Project* p = project_create();
    ASSERT_EQ(project_read_bytes(p, converted.data(), converted.size()), 1);
    EXPECT_FALSE(project_read_was_old_format());
    auto* rs = static_cast<RuleSet*>(objlist_first(p->rule_sets));
    auto* op = static_cast<FuzzyOp*>(objlist_last(rs->nodes));
    EXPECT_EQ(objlist_first(op->inputs), objlist_first(rs->nodes));
    EXPECT_EQ(rs->edit_mode, 1);
    project_free(p);
}

TEST_F(RoundTripTest, CharactersOutsideWindows1252BecomeQuestionMarks) {
    Project* p = sample::empty_project();
    text_set(p->info->description, "π ≈ 3 €", kDescriptionChars);
    const Bytes bytes = bytes_of(p);
    project_free(p);
    p = project_create();
    ASSERT_EQ(project_read_bytes(p, bytes.data(), bytes.size()), 1);
    EXPECT_STREQ(p->info->description, "? ? 3 €");
    project_free(p);
}

TEST_F(RoundTripTest, AReferenceOutsideTheProjectIsNotWritten) {
    Project* p = sample::full_project();
    Variable* stray = variable_create();
    auto* rs = static_cast<RuleSet*>(objlist_first(p->rule_sets));
    objlist_append(rs->inputs, stray);
    Bytes out;
    EXPECT_EQ(project_write_bytes(p, &out), 0);
    EXPECT_EQ(project_write_error(), 36);
    objlist_remove(rs->inputs, stray);
    variable_free(stray);
    project_free(p);
}

// Nor is a grid the reader would refuse: the file could not be opened again.
TEST_F(RoundTripTest, AGridTheReaderRefusesIsNotWritten) {
    Project* p = sample::full_project();
    auto* v = static_cast<Variable*>(objlist_last(p->variables));
    Bytes out;
    for (std::uint16_t resolution : {0, 1, 32768}) {
        SCOPED_TRACE(resolution);
        v->resolution = resolution;
        EXPECT_EQ(project_write_bytes(p, &out), 0);
        EXPECT_EQ(project_write_error(), 36);
    }
    v->resolution = 2;
    EXPECT_EQ(project_write_bytes(p, &out), 1);
    grade_levels = 1;
    EXPECT_EQ(project_write_bytes(p, &out), 0);
    project_free(p);
}

// Every prefix of a valid file, and the file with any one byte changed,
// reads without a crash or a leak (run it under the sanitizers).
TEST_F(RoundTripTest, DamagedFilesNeverCrashOrLeak) {
    Project* p = sample::full_project();
    Bytes good = bytes_of(p);
    project_free(p);
    auto try_read = [](const Bytes& bytes) {
        Project* q = project_create();
        if (project_read_bytes(q, bytes.data(), bytes.size())) {
            Bytes again;
            project_write_bytes(q, &again);
        }
        project_free(q);
        return mem_clean();
    };
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_TRUE(try_read(cut)) << "cut at " << n;
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (std::uint8_t delta : {std::uint8_t{1}, std::uint8_t{0x80}}) {
            Bytes bad = good;
            bad[i] = static_cast<std::uint8_t>(bad[i] + delta);
            ASSERT_TRUE(try_read(bad)) << "byte " << i << " + " << int{delta};
        }
    }
}

// Running out of memory at every point of a read: each failure is shown
// (code 3, or the code of the object kind whose record could not be made),
// but for the link rebuild and the trailing block, which fail silently; none
// keeps anything, and the read that finally has room gives the project back
// whole.
TEST_F(RoundTripTest, AReadWithoutRoomFailsCleanlyAtEveryPoint) {
    struct Shape {
        const char* name;
        Project* (*make)();
        int failures;  // at least
    };
    for (const Shape& s : {Shape{"full", [] { return sample::full_project(12); }, 100},
                           Shape{"without description", sample::loose_project, 3}}) {
        SCOPED_TRACE(s.name);
        Project* p = s.make();
        const Bytes good = bytes_of(p);
        project_free(p);
        // Emptied first: freeing even empty lists takes an iterator.
        Project* q = project_create();
        KillProject(q);
        int failures = 0;
        {
            MemoryFill fill(3000);
            for (;; ++failures) {
                SCOPED_TRACE(failures);
                platform.boxes.clear();
                const std::int32_t before = mem_stats().used_blocks;
                if (project_read_bytes(q, good.data(), good.size())) {
                    break;
                }
                const std::int16_t code = project_read_reason();
                if (platform.boxes.empty()) {
                    EXPECT_THAT(code, ::testing::AnyOf(kErrMemory, 10));
                } else {
                    EXPECT_THAT(code, ::testing::AnyOf(kErrMemory, 5, 6, 7, 8));
                    ASSERT_EQ(platform.boxes.size(), 1u);
                    EXPECT_EQ(platform.boxes[0].text, error_text(code, ERR_CTX_LOAD));
                }
                KillProject(q);
                ASSERT_EQ(mem_stats().used_blocks, before);
                ASSERT_TRUE(fill.grow()) << "the read never had room enough";
            }
            EXPECT_TRUE(platform.boxes.empty());
        }
        EXPECT_GT(failures, s.failures);
        EXPECT_EQ(bytes_of(q), good);
        project_free(q);
    }
}

class SaveTest : public RoundTripTest {
  protected:
    void SetUp() override {
        RoundTripTest::SetUp();
        const char* base = std::getenv("ORB_TEST_TMP");
        dir = std::filesystem::path(base ? base : "/tmp") /
              ("projectfile-save-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
        RoundTripTest::TearDown();
    }
    static Bytes file_bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir;
};

TEST_F(SaveTest, SavesAndReplaces) {
    const auto path = dir / "regler.fp";
    { std::ofstream(path) << "old contents"; }
    Project* p = sample::full_project();
    ASSERT_EQ(project_write(p, path.c_str()), 1);
    EXPECT_EQ(file_bytes(path), bytes_of(p));
    project_free(p);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    p = project_create();
    EXPECT_EQ(project_read(p, path.c_str()), 1);
    project_free(p);
    EXPECT_TRUE(platform.boxes.empty());
}

// A link is written through: the file it leads to gets the project, also
// when it does not exist yet, and the link stays. A loop and a link to a
// folder are refused.
TEST_F(SaveTest, LinksAreWrittenThrough) {
    namespace fs = std::filesystem;
    Project* p = sample::full_project();
    const Bytes bytes = bytes_of(p);
    fs::create_directories(dir / "sub");
    { std::ofstream(dir / "real.fp") << "old contents"; }
    fs::create_symlink("real.fp", dir / "link.fp");
    fs::create_symlink("sub/later.fp", dir / "dangling.fp");
    fs::create_symlink("dangling.fp", dir / "chain.fp");
    fs::create_symlink("loop2.fp", dir / "loop1.fp");
    fs::create_symlink("loop1.fp", dir / "loop2.fp");
    fs::create_symlink("sub", dir / "folder.fp");
    ASSERT_EQ(project_write(p, (dir / "link.fp").c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "link.fp"));
    EXPECT_EQ(file_bytes(dir / "real.fp"), bytes);
    ASSERT_EQ(project_write(p, (dir / "chain.fp").c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(dir / "chain.fp"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.fp"));
    EXPECT_EQ(file_bytes(dir / "sub" / "later.fp"), bytes);
    EXPECT_TRUE(platform.boxes.empty());
    for (const char* refused : {"loop1.fp", "folder.fp"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(project_write(p, (dir / refused).c_str()), 0);
        EXPECT_EQ(project_write_error(), 72);
        EXPECT_TRUE(fs::is_symlink(dir / refused));
    }
    project_free(p);
    // Nothing else appeared: no temporary file, no file in place of a link.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 8);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), {}), 1);
}

TEST_F(SaveTest, FailuresLeaveTheOldFileAlone) {
    const auto path = dir / "regler.fp";
    { std::ofstream(path) << "old contents"; }
    Project* p = sample::full_project();
    // A project the writer refuses.
    Variable* stray = variable_create();
    auto* rs = static_cast<RuleSet*>(objlist_first(p->rule_sets));
    objlist_append(rs->outputs, stray);
    EXPECT_EQ(project_write(p, path.c_str()), 0);
    EXPECT_EQ(project_write_error(), 36);
    objlist_remove(rs->outputs, stray);
    variable_free(stray);
    ASSERT_FALSE(platform.boxes.empty());
    EXPECT_EQ(
        platform.boxes.back().text,
        "Fehler beim Speichern:\n\nBeim Beschreiben der Zieldatei ist ein Fehler\naufgetreten. "
        "Eventuell ist das Dateisystem voll.");
    // A folder that does not exist.
    EXPECT_EQ(project_write(p, (dir / "nowhere" / "x.fp").c_str()), 0);
    EXPECT_EQ(project_write_error(), 72);
    EXPECT_EQ(platform.boxes.back().text,
              "Fehler beim Speichern:\n\nDie Datei konnte nicht zum Schreiben geöffnet werden.");
    // A write-protected file; it refuses users other than root only. (A
    // new file beside it can be written: the refusal is the file's.)
    chmod(path.c_str(), 0444);
    open_folder_to_unprivileged(dir);
    const auto beside = dir / "beside.fp";
    EXPECT_EQ(run_unprivileged([&] {
                  return project_write(p, beside.c_str()) == 1 && std::filesystem::remove(beside) &&
                         project_write(p, path.c_str()) == 0 && project_write_error() == 72;
              }),
              0);
    chmod(path.c_str(), 0644);
    // Something that is no regular file is not replaced.
    const auto fifo = dir / "fifo.fp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(project_write(p, fifo.c_str()), 0);
    EXPECT_EQ(project_write_error(), 72);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    std::filesystem::remove(fifo);
    project_free(p);
    const Bytes old = file_bytes(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// A save the file system cuts short (here by the file size limit, in a
// child) fails with 36 and leaves the old file and no temporary file.
TEST_F(SaveTest, AWriteThatFailsLeavesTheOldFile) {
    const auto path = dir / "regler.fp";
    { std::ofstream(path) << "old contents"; }
    Project* p = sample::full_project();
    EXPECT_EQ(run_in_child([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{100, 100};
                  platform.boxes.clear();
                  return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                         project_write(p, path.c_str()) == 0 && project_write_error() == 36 &&
                         platform.boxes.size() == 1 &&
                         platform.boxes[0].text.rfind("Fehler beim Speichern:\n\nBeim Beschreiben",
                                                      0) == 0;
              }),
              0);
    project_free(p);
    const Bytes old = file_bytes(path);
    EXPECT_EQ(std::string(old.begin(), old.end()), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

}  // namespace

namespace {

// The seed corpus of the project reader's fuzz target is what these
// projects write now; a change of the writer shows here. With
// ORB_WRITE_FUZZ_CORPUS naming a folder the seeds are also written there,
// to replace the committed ones.
TEST(SeedCorpus, IsWhatTheWriterMakes) {
    RecordingPlatform platform;
    const std::filesystem::path corpus = ORB_SOURCE_DIR "/fuzz/corpus/project_read";
    const char* out = std::getenv("ORB_WRITE_FUZZ_CORPUS");
    auto check = [&](const std::string& name, const Bytes& bytes) {
        SCOPED_TRACE(name);
        std::ifstream in(corpus / name, std::ios::binary);
        EXPECT_TRUE(Bytes(std::istreambuf_iterator<char>(in), {}) == bytes);
        if (out) {
            std::ofstream(std::filesystem::path(out) / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    };
    struct Shape {
        const char* name;
        Project* (*make)();
    };
    for (const Shape& s :
         {Shape{"full.fp", [] { return sample::full_project(12); }},
          Shape{"empty.fp", sample::empty_project}, Shape{"loose.fp", sample::loose_project},
          Shape{"matrix.fp", [] { return sample::matrix_project(2); }}}) {
        Project* p = s.make();
        check(s.name, bytes_of(p));
        project_free(p);
    }
    check("old.fp", old_file(OP_WEIGHT));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(corpus), {}), 5);
    EXPECT_TRUE(mem_clean());
}

}  // namespace
