#include "cli/eval_csv.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "model/project.h"
#include "model/variable.h"

namespace {

std::string_view trim(std::string_view s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) {
        return {};
    }
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// Calls field(f) for each comma-separated field of the line, trimmed.
template <typename Field>
void split_csv(std::string_view line, Field&& field) {
    while (true) {
        const std::size_t comma = line.find(',');
        field(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos) {
            return;
        }
        line.remove_prefix(comma + 1);
    }
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

// The plain decimal forms go through from_chars, which gives the same
// correctly rounded double; the rest (a sign "+", hexadecimal, other white
// space) through strtod. Either may meet a number beyond the range of a
// double: from_chars then refuses it, strtod gives ±HUGE_VAL, which the
// finite check refuses.
bool eval_parse_real(std::string_view text, double* value) {
    const std::string_view t = trim(text);
    if (t.empty()) {
        return false;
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

bool eval_csv_row(std::string_view line, const EvalCsvHeader& header,
                  std::vector<std::string_view>* fields, std::vector<double>* values,
                  std::string* error) {
    const std::size_t start = fields->size();
    std::size_t bad = 0;  // the first column that holds no number, from 1
    split_csv(line, [&](std::string_view field) {
        double value = 0.0;
        if (!eval_parse_real(field, &value) && bad == 0) {
            bad = fields->size() - start + 1;
        }
        fields->push_back(field);
        values->push_back(value);
    });
    const std::size_t got = fields->size() - start;
    if (got == header.columns.size() && bad == 0) {
        return true;
    }
    fields->resize(start);
    values->resize(start);
    *error = quoted(trim(line));
    if (got != header.columns.size()) {
        *error += ": " + std::to_string(got) + " fields for " +
                  std::to_string(header.columns.size()) + " columns";
    } else {
        *error += ": column " + std::to_string(bad) + " (" + quoted(header.names[bad - 1]) +
                  ") is no finite number";
    }
    return false;
}

bool eval_csv_parse(std::string_view bytes, Project* project, const std::string& path,
                    EvalCsvTable* table, std::string* error) {
    int line_no = 0;  // counted from the header on
    bool header = false;
    std::size_t pos = 0;
    std::string reason;
    while (pos < bytes.size()) {
        const std::size_t newline = bytes.find('\n', pos);
        const std::string_view line = bytes.substr(pos, newline - pos);
        pos = newline == std::string_view::npos ? bytes.size() : newline + 1;
        if (header) {
            ++line_no;
        }
        if (trim(line).empty()) {
            continue;
        }
        if (!header) {
            if (!eval_csv_header(line, project, &table->header, &reason)) {
                *error = path + ": " + reason;
                return false;
            }
            header = true;
            line_no = 1;
            continue;
        }
        if (!eval_csv_row(line, table->header, &table->fields, &table->values, &reason)) {
            *error = path + ": unparsable CSV row " + std::to_string(line_no) + ": " + reason;
            return false;
        }
    }
    if (!header) {
        *error = quoted(path) + " has no header row";
        return false;
    }
    return true;
}
