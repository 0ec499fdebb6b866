#pragma once
// The input table of `eval --csv`: the first line that is not blank names
// input variables, every further line holds one value per column. Fields are
// separated by commas and trimmed of blanks; a byte-order mark before the
// header is dropped; blank lines are skipped but counted.
//
// A value is a finite real in one of the forms strtod reads; "nan", "inf",
// "Infinity" and numbers beyond the range of a double (1e999) are refused
// with their row and column, as is a column that names a variable twice.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Reads one row of `width` columns: its trimmed fields (views into `line`)
// and values are appended. False with the reason in `*error` (the fields are
// then unchanged in number): a wrong number of fields, or a field that is no
// finite number, naming the column.
bool eval_csv_row(std::string_view line, const EvalCsvHeader& header,
                  std::vector<std::string_view>* fields, std::vector<double>* values,
                  std::string* error);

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
