#pragma once
// The input table of `eval --csv`: the first line that is not blank names
// input variables, every further line holds one value per column. Fields are
// separated by commas and trimmed of blanks; a byte-order mark before the
// header is dropped; blank lines are skipped but counted.
//
// A value is a finite real in one of the forms strtod reads; "nan", "inf",
// "Infinity" and numbers beyond the range of a double (1e999) are refused
// with their row and column, as is a column that names a variable twice.
//
// The table is read piece by piece (EvalCsvReader), so that a table of any
// length takes the memory of a few pieces; a whole table held in memory can
// be read in one pass as well (eval_csv_parse).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_status.h"

struct Project;
struct Variable;

// A real in the forms strtod reads, trimmed; false for anything else and
// for a value that is not finite.
bool eval_parse_real(std::string_view text, double* value);

// The header of a table.
struct EvalCsvHeader {
    std::vector<std::string> names;  // as the header spells them, trimmed
    std::vector<Variable*> columns;  // the input variable of each column
};

// Reads the header line; false with the reason in `*error` (an unknown or
// non-input variable, a variable named twice).
bool eval_csv_header(std::string_view line, Project* project, EvalCsvHeader* header,
                     std::string* error);

// Whether a line holds nothing but blanks (a blank line is skipped).
bool eval_csv_blank(std::string_view line);

// Reads one row of the header's width: its trimmed fields (views into
// `line`) into fields[0..width) and their values into values[0..width).
// False with the reason in `*error`: a wrong number of fields, or a field
// that is no finite number, naming the column.
bool eval_csv_row(std::string_view line, const EvalCsvHeader& header, std::string_view* fields,
                  double* values, std::string* error);

// The next line of `*rest` (without its '\n'), which is taken off `*rest`.
std::string_view eval_csv_take_line(std::string_view* rest);

// A table read from a file or standard input in pieces of whole lines.
class EvalCsvReader {
  public:
    EvalCsvReader() = default;
    ~EvalCsvReader();
    EvalCsvReader(const EvalCsvReader&) = delete;
    EvalCsvReader& operator=(const EvalCsvReader&) = delete;

    // Opens the table at `path` ("-": standard input). Only a regular file
    // is opened: a folder, a device or a pipe named as the file is refused
    // without waiting for it. False with "PATH: cannot be read: REASON" in
    // `*error`.
    bool open(const std::string& path, std::string* error);

    // Replaces `*lines` by the next whole lines, at least `size` bytes of
    // them unless the table ends first (the last line need not end in a
    // newline). `*offset` is where they begin in the table. An empty piece
    // is the end. False with the message in `*error` on a read failure or
    // on a line longer than kLineLimit.
    bool next(std::size_t size, std::string* lines, std::size_t* offset, std::string* error);

    // The header line and the number of lines before it: the first line
    // that is not blank, taken from the pieces `next` gives. False with the
    // message in `*error` when there is none or the table cannot be read.
    bool header(std::string* line, std::string* error);

    // Where the bytes not handed out yet begin in the table: after a
    // failure of `next`, the line it could not give.
    std::size_t offset() const { return offset_; }

    // Whether the last failure was the file's (it could not be opened or
    // read) rather than the table's.
    bool read_failed() const { return read_failed_; }

    static constexpr std::size_t kLineLimit = std::size_t{16} << 20;

  private:
    bool fill(std::string* error);
    std::string cannot_read(FileStatus status);

    int fd_ = -1;
    bool own_ = false;
    bool end_ = false;
    bool read_failed_ = false;
    std::string path_;
    std::string buffer_;      // read and not yet handed out
    std::size_t offset_ = 0;  // of buffer_'s first byte in the table
};

// A whole table read in one pass.
struct EvalCsvTable {
    EvalCsvHeader header;
    std::vector<std::string_view> fields;  // rows × columns, views into the bytes
    std::vector<double> values;
};

// Reads the table from `bytes`; false with the message in `*error`, which
// begins with `path` ("PATH: unparsable CSV row 3: ..."; rows are counted
// from the header, which is row 1).
bool eval_csv_parse(std::string_view bytes, Project* project, const std::string& path,
                    EvalCsvTable* table, std::string* error);

// The messages of a refused table, as eval_csv_parse words them.
std::string eval_csv_row_message(const std::string& path, long row, const std::string& reason);
std::string eval_csv_no_header_message(const std::string& path);
