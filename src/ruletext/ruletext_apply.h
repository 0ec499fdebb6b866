#pragma once
// The rule text parser: replaces the rules of a rule set with the rules a
// text describes (the language of ruletext_parser.h, the text that
// ruletext_generate writes, without average and gamma operators).

#include <cstddef>
#include <cstdint>

struct RuleSet;

// What the rule text window and the command-line tool say when a text is
// refused.
inline constexpr const char* kRuleTextRefused = "Die Regeln versteh' ich nicht!";

// Reads `text` (NUL-terminated, UTF-8) twice: a check that resolves every
// name (exactly, case-sensitive) against the rule set's variables and
// attributes and refuses whatever the build would refuse — an operator over
// an output attribute, the same attribute twice as operands of one
// operator, a weighted output attribute in a condition — and then the
// build, which deletes every operator node and edge of the rule set and
// makes the new ones. Nested AND and OR nodes are merged afterwards
// (ruleset_simplify).
//
// Nonzero when the text was accepted and the rules rebuilt. 0 when it was
// refused (the rule set is as before), for a null rule set or text, when
// memory ran out during the build (the rule set is left without rules) or
// when the merging failed (the rules built stay).
//
// `failed_at` (when given) receives, for a refused text, the byte offset of
// the token where the check stopped; it is left alone otherwise.
//
// Rules whose connection the model refuses (a conclusion that is an input
// attribute, a condition that is an output attribute alone, a rule given
// twice) are left out without a word.
std::int16_t ruletext_apply(RuleSet* rule_set, const char* text, std::size_t* failed_at = nullptr);
