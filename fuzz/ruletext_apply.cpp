// Arbitrary text into the rule text parser, on a small rule set built per
// input: nothing may crash or leak, a refused text must leave the rule set
// exactly as it was, and the text of an accepted one reads back the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/variable.h"
#include "ruletext/ruletext_apply.h"
#include "ruletext/ruletext_generate.h"
#include "support/project_builder.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "ruletext_apply: %s\n", what);
        std::abort();
    }
}

// Inputs A {a, b} and "Luft Druck" {hoch}, output Z {z, y}, two rules.
RuleSet* build(Project* p) {
    Variable* a = builder::variable(p, "A", {"a", "b"}, 11, 0.0, 10.0);
    Variable* luft = builder::variable(p, "Luft Druck", {"hoch"}, 11, 0.0, 10.0);
    Variable* z = builder::variable(p, "Z", {"z", "y"}, 11, 0.0, 10.0);
    RuleSet* r = builder::rule_set(p, "", {a, luft}, {z});
    builder::rule(r, OP_AND, {member_find(a, "a"), member_find(luft, "hoch")}, member_find(z, "y"));
    builder::rule(r, OP_WEIGHT, {member_find(a, "b")}, member_find(z, "z"), 0.5);
    return r;
}

int index_of(const RuleSet* r, const FuzzyOp* node) {
    int i = 0;
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        if (n == node) {
            return i;
        }
        ++i;
    }
    return -1;
}

// Every node with its fields and edges, by position in the rule set.
std::string structure(const RuleSet* r) {
    std::string text;
    char line[128];
    for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
        std::snprintf(line, sizeof line, "%d %d %d %a <", n->kind, n->role,
                      n->kind == NODE_OPERATOR ? n->op_type : 0, n->param);
        text += line;
        for (const FuzzyOp* in : objlist_items<FuzzyOp>(n->inputs)) {
            text += " " + std::to_string(index_of(r, in));
        }
        text += " >";
        for (const FuzzyOp* out : objlist_items<FuzzyOp>(n->outputs)) {
            text += " " + std::to_string(index_of(r, out));
        }
        if (n->role == ROLE_OUTPUT && n->member) {
            text += " |";
            for (const FuzzyOp* source : objlist_items<FuzzyOp>(n->member->sources)) {
                text += " " + std::to_string(index_of(r, source));
            }
        }
        text += "\n";
    }
    return text;
}

std::string generated(RuleSet* r, bool* whole = nullptr) {
    static std::vector<char> buffer(1 << 20);
    const std::int16_t result =
        ruletext_generate(r, buffer.data(), static_cast<std::int32_t>(buffer.size()));
    check(objlist_is_empty(r->aux) != 0, "aux not emptied");
    if (whole) {
        *whole = result != 0;
    }
    return buffer.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::int32_t blocks = mem_stats().used_blocks;
    Project* project = project_create();
    check(project != nullptr, "no project");
    RuleSet* rule_set = build(project);

    // The generator sorts the operands once; after that it changes nothing.
    const std::string text_before = generated(rule_set);
    const std::string before = structure(rule_set);

    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ruletext_apply(rule_set, text.c_str()) == 0) {
        check(structure(rule_set) == before, "a refused text changed the rule set");
        check(generated(rule_set) == text_before, "a refused text changed the rule text");
    } else {
        // What the generator makes of the rules built, the parser reads back
        // to the same rules. A weight just below 1 prints as 1.000000 and
        // comes back as no weight at all, so such texts are left out.
        bool whole = false;
        const std::string text_after = generated(rule_set, &whole);
        check(whole, "the rules built cannot be written");
        if (text_after.find("1.000000 * ") == std::string::npos) {
            check(ruletext_apply(rule_set, text_after.c_str()) != 0,
                  "the generated text is refused");
            check(generated(rule_set) == text_after, "the generated text reads back otherwise");
        }
    }

    project_free(project);
    check(mem_stats().used_blocks == blocks, "blocks left behind");
    return 0;
}
