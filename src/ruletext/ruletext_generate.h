#pragma once
// The rule text generator: writes the rules of a rule set as text, one
// paragraph per rule:
//
//   WENN <condition>\r\n\tDANN [<weight> * ]<conclusion>\r\n\r\n
//
// The text also shows average and gamma operators (" MWRT ",
// " GAMMA[0.500] "), which the parser (ruletext_apply.h) does not read.
//
// Side effects on the model: the inputs of every operator node of the rule
// set are left sorted into the text's canonical order, and the order_no of
// attribute nodes is rewritten. The rule set's aux list is used as scratch
// and is empty again when the call returns. One run at a time.

#include <cstdint>
#include <string>

struct RuleSet;

// Writes the rule text of `rule_set` into `buffer`, which holds `capacity`
// characters including the terminating NUL. Returns 1 when the whole text
// was written, 0 otherwise:
//  - null rule set or buffer, or a capacity below 1: buffer untouched;
//  - an output attribute without its node in the rule set, or no memory:
//    empty text;
//  - an operator node without inputs met while printing: the text up to and
//    including the "WENN " of the failing rule;
//  - text longer than the capacity: every piece that fitted, in order (a
//    piece — a keyword, a condition, a weight — is never cut).
// In every case but the first the buffer holds a NUL-terminated text.
std::int16_t ruletext_generate(RuleSet* rule_set, char* buffer, std::int32_t capacity);

// The whole rule text of `rule_set` with "\n" line ends, for callers that
// show or print it: the buffer starts at the rule text window's size and
// grows until the text fits (up to 256 MiB). False, with the text made so
// far, when it cannot be made whole for another reason (as above).
bool ruletext_generate_text(RuleSet* rule_set, std::string* text);
