#include "cli/eval_value_text.h"

#include <charconv>

#include "model/variable.h"

namespace {

// "%.6g" of lower bound + index × step (as variable_index_to_value computes
// it), or the index; at most 13 characters ("-1.79769e+308").
char* format(char* begin, char* end, const Variable* v, bool index, std::uint16_t i) {
    if (index) {
        return std::to_chars(begin, end, static_cast<unsigned>(i)).ptr;
    }
    return std::to_chars(begin, end, v->lower_bound + i * v->step, std::chars_format::general, 6)
        .ptr;
}

}  // namespace

EvalValueTexts::EvalValueTexts(const Variable* variable, bool index)
    : variable_(variable), index_(index), texts_(variable->resolution) {}

void EvalValueTexts::make(Text* t, std::uint16_t index) const {
    t->size = static_cast<std::uint8_t>(
        format(t->text, t->text + sizeof t->text, variable_, index_, index) - t->text);
}

void EvalValueTexts::append_new(std::string& out, std::uint16_t index) const {
    char text[64];
    out.append(text, format(text, text + sizeof text, variable_, index_, index));
}
