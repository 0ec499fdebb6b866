#include "cli/eval_csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/file_status.h"
#include "model/project.h"
#include "model/variable.h"

namespace {

inline bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(const char* begin, const char* end) {
    while (begin != end && blank(*begin)) {
        ++begin;
    }
    while (end != begin && blank(end[-1])) {
        --end;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
}

std::string_view trim(std::string_view s) {
    return trim(s.data(), s.data() + s.size());
}

// Calls field(f) for each comma-separated field of the line, trimmed.
template <typename Field>
void split_csv(std::string_view line, Field&& field) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (true) {
        const void* found = std::memchr(p, ',', static_cast<std::size_t>(end - p));
        const char* comma = found ? static_cast<const char*>(found) : end;
        field(trim(p, comma));
        if (comma == end) {
            return;
        }
        p = comma + 1;
    }
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The common form of a table's values, "-12.375": an optional minus, digits
// and perhaps a point with more digits, 15 digits in all. The digits as a
// whole number and the power of ten are both exact doubles then, and their
// quotient is correctly rounded: the double from_chars gives, for a
// fraction of the time. False for every other form.
bool parse_plain(std::string_view t, double* value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = t.data();
    const char* const end = p + t.size();
    const bool minus = p != end && *p == '-';
    p += minus ? 1 : 0;
    std::uint64_t digits = 0;
    const auto run = [&] {  // the digits from p on; how many
        const char* const from = p;
        for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10;
             ++p) {
            digits = digits * 10 + d;
        }
        return static_cast<int>(p - from);
    };
    int count = run();
    int fraction = 0;
    if (count > 0 && p != end && *p == '.') {
        ++p;
        fraction = run();
        if (fraction == 0) {
            return false;
        }
        count += fraction;
    }
    if (p != end || count == 0 || count > 15) {
        return false;
    }
    const double v = static_cast<double>(digits) / kPowers[fraction];
    *value = minus ? -v : v;
    return true;
}

// The plain decimal forms go through from_chars, which gives the same
// correctly rounded double; the rest (a sign "+", hexadecimal, other white
// space) through strtod. Either may meet a number beyond the range of a
// double: from_chars then refuses it, strtod gives ±HUGE_VAL, which the
// finite check refuses. `t` is trimmed already.
bool parse_trimmed(std::string_view t, double* value) {
    if (t.empty()) {
        return false;
    }
    if (parse_plain(t, value)) {
        return true;
    }
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *value);
    if (ec != std::errc() || end != t.data() + t.size()) {
        const std::string copy(t);
        char* stop = nullptr;
        *value = std::strtod(copy.c_str(), &stop);
        if (*stop != '\0') {
            return false;
        }
    }
    return std::isfinite(*value);
}

}  // namespace

bool eval_parse_real(std::string_view text, double* value) {
    return parse_trimmed(trim(text), value);
}

bool eval_csv_header(std::string_view line, Project* project, EvalCsvHeader* header,
                     std::string* error) {
    // Spreadsheets often start their CSV with a byte-order mark.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") {
        line.remove_prefix(3);
    }
    header->names.clear();
    header->columns.clear();
    split_csv(line, [&](std::string_view name) { header->names.emplace_back(name); });
    for (const std::string& name : header->names) {
        Variable* v = variable_find(project->variables, name.c_str());
        if (!v) {
            *error = "unknown variable " + quoted(name);
            return false;
        }
        if (v->kind != VAR_INPUT) {
            *error = "variable " + quoted(name) + " is not an input";
            return false;
        }
        for (std::size_t i = 0; i < header->columns.size(); ++i) {
            if (header->columns[i] == v) {
                *error = "variable " + quoted(v->name) + " names columns " + std::to_string(i + 1) +
                         " and " + std::to_string(header->columns.size() + 1);
                return false;
            }
        }
        header->columns.push_back(v);
    }
    return true;
}

bool eval_csv_blank(std::string_view line) {
    for (const char c : line) {
        if (!blank(c)) {
            return false;
        }
    }
    return true;
}

bool eval_csv_row(std::string_view line, const EvalCsvHeader& header, std::string_view* fields,
                  double* values, std::string* error) {
    const std::size_t width = header.columns.size();
    std::size_t got = 0;
    std::size_t bad = 0;  // the first column that holds no number, from 1
    split_csv(line, [&](std::string_view field) {
        if (got < width) {
            fields[got] = field;
            if (!parse_trimmed(field, &values[got]) && bad == 0) {
                bad = got + 1;
            }
        }
        ++got;
    });
    if (got == width && bad == 0) {
        return true;
    }
    *error = quoted(trim(line));
    if (got != width) {
        *error += ": " + std::to_string(got) + " fields for " + std::to_string(width) + " columns";
    } else {
        *error += ": column " + std::to_string(bad) + " (" + quoted(header.names[bad - 1]) +
                  ") is no finite number";
    }
    return false;
}

std::string_view eval_csv_take_line(std::string_view* rest) {
    const std::size_t newline = rest->find('\n');
    const std::string_view line = rest->substr(0, newline);
    rest->remove_prefix(newline == std::string_view::npos ? rest->size() : newline + 1);
    return line;
}

std::string eval_csv_row_message(const std::string& path, long row, const std::string& reason) {
    return path + ": unparsable CSV row " + std::to_string(row) + ": " + reason;
}

std::string eval_csv_no_header_message(const std::string& path) {
    return quoted(path) + " has no header row";
}

std::string EvalCsvReader::cannot_read(FileStatus status) {
    read_failed_ = true;
    return path_ + ": cannot be read: " + file_status_text(status);
}

EvalCsvReader::~EvalCsvReader() {
    if (own_ && fd_ >= 0) {
        close(fd_);
    }
}

bool EvalCsvReader::open(const std::string& path, std::string* error) {
    path_ = path;
    if (path == "-") {
        fd_ = 0;
        own_ = false;
        return true;
    }
    // Looked at before it is opened: opening a device can do something.
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        *error = cannot_read(path.empty() ? FileStatus::missing : file_status_from_errno(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = cannot_read(FileStatus::not_regular);
        return false;
    }
    // O_NONBLOCK in case a pipe took the file's place meanwhile: the open
    // then returns at once and fstat refuses it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        *error = cannot_read(file_status_from_errno(errno));
        return false;
    }
    own_ = true;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = cannot_read(FileStatus::not_regular);
        return false;
    }
    return true;
}

bool EvalCsvReader::fill(std::string* error) {
    constexpr std::size_t kRead = std::size_t{64} << 10;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kRead);
    while (true) {
        const ssize_t n = read(fd_, buffer_.data() + had, kRead);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            buffer_.resize(had);
            *error = cannot_read(FileStatus::failed);
            return false;
        }
        buffer_.resize(had + static_cast<std::size_t>(n));
        end_ = n == 0;
        return true;
    }
}

bool EvalCsvReader::next(std::size_t size, std::string* lines, std::size_t* offset,
                         std::string* error) {
    lines->clear();
    *offset = offset_;
    std::size_t searched = 0;  // buffer_ holds no newline before this
    while (true) {
        std::size_t cut = std::string::npos;
        if (end_) {
            cut = buffer_.size();
        } else if (buffer_.size() >= size) {
            const std::size_t newline = std::string_view(buffer_).substr(searched).rfind('\n');
            if (newline != std::string_view::npos) {
                cut = searched + newline + 1;
            }
            searched = buffer_.size();
        }
        if (cut != std::string::npos) {
            // The bytes change hands, and only the rest is copied back.
            std::swap(*lines, buffer_);
            buffer_.assign(*lines, cut, std::string::npos);
            lines->resize(cut);
            offset_ += cut;
            return true;
        }
        if (buffer_.size() > kLineLimit && searched == buffer_.size()) {
            *error = path_ + ": a line of more than " + std::to_string(kLineLimit >> 20) +
                     " MiB from byte " + std::to_string(offset_);
            return false;
        }
        if (!fill(error)) {
            return false;
        }
    }
}

bool EvalCsvReader::header(std::string* line, std::string* error) {
    std::string piece;
    std::size_t offset = 0;
    while (true) {
        if (!next(1, &piece, &offset, error)) {
            return false;
        }
        if (piece.empty()) {
            *error = eval_csv_no_header_message(path_);
            return false;
        }
        std::string_view rest = piece;
        while (!rest.empty()) {
            const std::string_view found = eval_csv_take_line(&rest);
            if (!eval_csv_blank(found)) {
                line->assign(found);
                // What follows the header is the table's first piece.
                buffer_.insert(0, rest);
                offset_ -= rest.size();
                return true;
            }
        }
    }
}

bool eval_csv_parse(std::string_view bytes, Project* project, const std::string& path,
                    EvalCsvTable* table, std::string* error) {
    long row = 0;  // counted from the header on
    bool header = false;
    std::string reason;
    std::vector<std::string_view> fields;
    std::vector<double> values;
    while (!bytes.empty()) {
        const std::string_view line = eval_csv_take_line(&bytes);
        if (header) {
            ++row;
        }
        if (eval_csv_blank(line)) {
            continue;
        }
        if (!header) {
            if (!eval_csv_header(line, project, &table->header, &reason)) {
                *error = path + ": " + reason;
                return false;
            }
            header = true;
            row = 1;
            fields.resize(table->header.columns.size());
            values.resize(table->header.columns.size());
            continue;
        }
        if (!eval_csv_row(line, table->header, fields.data(), values.data(), &reason)) {
            *error = eval_csv_row_message(path, row, reason);
            return false;
        }
        table->fields.insert(table->fields.end(), fields.begin(), fields.end());
        table->values.insert(table->values.end(), values.begin(), values.end());
    }
    if (!header) {
        *error = eval_csv_no_header_message(path);
        return false;
    }
    return true;
}
