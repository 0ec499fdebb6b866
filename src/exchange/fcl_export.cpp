#include "exchange/fcl_export.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "exchange/export_side.h"
#include "exchange/fcl_ast.h"
#include "exchange/fcl_grid.h"
#include "foundation/objlist.h"
#include "model/project.h"
#include "model/ruleset.h"
#include "model/text.h"
#include "model/variable.h"

namespace {

// Words the parser reads as keywords somewhere: no name may be one.
const char* const kKeywords[] = {
    "FUNCTION_BLOCK",
    "END_FUNCTION_BLOCK",
    "VAR_INPUT",
    "VAR_OUTPUT",
    "VAR",
    "END_VAR",
    "FUZZIFY",
    "END_FUZZIFY",
    "DEFUZZIFY",
    "END_DEFUZZIFY",
    "RULEBLOCK",
    "END_RULEBLOCK",
    "OPTION",
    "END_OPTION",
    "TERM",
    "RANGE",
    "METHOD",
    "DEFAULT",
    "ACCU",
    "ACT",
    "LOCK",
    "RULE",
    "IF",
    "THEN",
    "IS",
    "AND",
    "OR",
    "NOT",
    "WITH",
    "REAL",
    "INT",
    "NC",
    "NAN",
    "RESOLUTION",
    "GRADE_LEVELS",
};

// Compares in upper case, so "term", "Term" and "TERM" all count as the keyword TERM.
bool is_keyword(const std::string& name) {
    std::string u = name;
    for (char& c : u) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes of non-ASCII characters can be where char is signed.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const char* k : kKeywords) {
        if (u == k) {
            return true;
        }
    }
    return false;
}

// The name as an identifier the parser reads back: letters, digits, "_" and
// non-ASCII characters, not starting with a digit, no keyword.
std::string identifier(const std::string& name) {
    // Examples: "Temp 1" becomes "Temp_1", "2nd" becomes "_2nd", "and" becomes "and_" and an empty
    // name becomes "_". Different names can end up equal, so callers that need unique identifiers
    // have to check for that.
    std::string id;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The conditional covers the whole test before it. Bytes from 0x80 up pass unchanged,
        // which keeps multi-byte characters whole; isalnum counts only below 0x80, so the locale
        // cannot change the result.
        id += (std::isalnum(u) && u < 0x80) || c == '_' || u >= 0x80 ? c : '_';
    }
    if (id.empty()) {
        id = "_";
    } else if (std::isdigit(static_cast<unsigned char>(id[0]))) {
        // A full-length name has no room for a "_" in front: the importer
        // would refuse it.
        if (text_chars(id.c_str()) >= kNameChars) {
            id[0] = '_';
        } else {
            id = "_" + id;
        }
    }
    // Checked last, on the finished identifier, since replacing characters can itself produce a
    // keyword: "end var" first turns into "end_var" and then into "end_var_".
    if (is_keyword(id)) {
        id += "_";
    }
    return id;
}

std::string quoted(const char* s) {
    return std::string("'") + s + "'";
}

class Exporter {
  public:
    // Keeps references to the caller's strings and warning list, which must not be null and must
    // outlive the exporter. The project may be null; run() reports that.
    Exporter(const Project* project, std::string* text, std::string* error,
             std::vector<std::string>* warnings)
        : project_(project), out_(*text), error_(error), warnings_(warnings) {}

    // Does all checks on variables and names before the first line is written. Problems inside a
    // variable block or a rule set show up only while writing, which is why fail() has to discard
    // text.
    bool run() {
        out_.clear();
        if (project_ == nullptr) {
            return fail("no project");
        }
        // The highest grade index: 256 levels give 255. It has to be set before sort_variables(),
        // which already builds grids with it.
        max_grade_ = static_cast<std::uint16_t>(grade_levels - 1);
        if (!sort_variables() || !name_everything()) {
            return false;
        }
        // A project without info or with an empty name gets the fixed name, and no rename is
        // reported for it.
        std::string block_name = kFclUnnamedBlock;
        if (project_->info != nullptr && project_->info->name[0] != '\0') {
            block_name = identifier(project_->info->name);
            note_rename("function block", project_->info->name, block_name);
        }
        out_ += "FUNCTION_BLOCK " + block_name + "\n\n";
        declarations();
        // Blocks come inputs first, then outputs, whatever the project order is. That order is
        // carried by the declarations instead.
        for (const Variable* v : inputs_) {
            if (!variable_block(v, false)) {
                return false;
            }
        }
        for (const Variable* v : outputs_) {
            if (!variable_block(v, true)) {
                return false;
            }
        }
        for (const RuleSet* r : objlist_items<RuleSet>(project_->rule_sets)) {
            if (!rule_block(r)) {
                return false;
            }
        }
        out_ += "OPTION\n";
        // The default count is left out, so a reader has to take a missing GRADE_LEVELS as
        // kDefaultGradeLevels.
        if (grade_levels != kDefaultGradeLevels) {
            out_ += "    GRADE_LEVELS := " + std::to_string(grade_levels) + ";\n";
        }
        // Written for all variables, even unremarkable ones: the points above were converted from
        // grid indices with this resolution, and the same number is needed to get the same indices
        // back.
        for (const Variable* v : objlist_items<Variable>(project_->variables)) {
            out_ += "    RESOLUTION " + names_[v] + " := " + std::to_string(v->resolution) + ";\n";
        }
        out_ += "END_OPTION\n\nEND_FUNCTION_BLOCK\n";
        return true;
    }

  private:
    // Returns false so that callers can write "return fail(...)". Warnings collected up to this
    // point stay in the list.
    bool fail(std::string message) {
        *error_ = std::move(message);
        out_.clear();
        return false;
    }

    bool sort_variables() {
        for (const Variable* v : objlist_items<Variable>(project_->variables)) {
            const ExportSide side = export_side(*v, max_grade_);
            switch (side.fault) {
                case ExportSideFault::none:
                    break;
                case ExportSideFault::intermediate: {
                    const RuleSet* by = static_cast<const RuleSet*>(objlist_first(v->output_of));
                    const RuleSet* in = static_cast<const RuleSet*>(objlist_first(v->input_of));
                    return fail("variable " + quoted(v->name) +
                                " is intermediate (written by rule set " + quoted(by->name) +
                                ", read by " + quoted(in->name) +
                                "); FCL has no intermediate variables");
                }
                case ExportSideFault::singleton_input:
                    return fail("input " + quoted(v->name) +
                                " has singleton attributes; FCL has them only for outputs");
                case ExportSideFault::bad_range:
                    return fail("variable " + quoted(v->name) +
                                " has no valid interval or resolution");
                case ExportSideFault::unusable_grid:
                    // What the importer refuses is not written.
                    return fail("the range " + fcl_number_text(v->lower_bound) + " .. " +
                                fcl_number_text(v->upper_bound) + " of variable " +
                                quoted(v->name) + " has no finite width and step on its grid of " +
                                std::to_string(v->resolution) + " points");
            }
            (side.output ? outputs_ : inputs_).push_back(v);
        }
        return true;
    }

    // Gives every variable, attribute and rule set its identifier; changed
    // names are reported, clashes refused.
    bool name_everything() {
        // Attribute names need to be unique only within their variable, so term_names starts empty
        // for each one. As an example of a clash, variables "a b" and "a_b" would both be "a_b",
        // and the export stops rather than merge them.
        std::set<std::string> variable_names;
        for (const Variable* v : objlist_items<Variable>(project_->variables)) {
            const std::string id = identifier(v->name);
            if (!variable_names.insert(id).second) {
                return fail("variable " + quoted(v->name) + " would be named " + id +
                            " in FCL, like another variable");
            }
            note_rename("variable", v->name, id);
            names_[v] = id;
            std::set<std::string> term_names;
            for (const Member* m : objlist_items<Member>(v->members)) {
                const std::string term = identifier(m->name);
                if (!term_names.insert(term).second) {
                    return fail("attribute " + quoted(m->name) + " of " + quoted(v->name) +
                                " would be named " + term + " in FCL, like another attribute");
                }
                note_rename("attribute", m->name, term);
                names_[m] = term;
            }
        }
        for (const RuleSet* r : objlist_items<RuleSet>(project_->rule_sets)) {
            names_[r] = identifier(r->name);
        }
        return true;
    }

    // Compares contents, since id is a std::string, and adds a warning only when the identifier
    // differs from the project's name.
    void note_rename(const char* what, const char* name, const std::string& id) {
        if (id != name) {
            warnings_->push_back(std::string(what) + " " + quoted(name) + " is written as " + id);
        }
    }

    // The variables in project order, which the importer keeps: a new
    // VAR_INPUT or VAR_OUTPUT block wherever the side changes.
    void declarations() {
        // Points to the keyword of the section now open, or is null before the first. Variables in
        // the order input, input, output, input give three sections; a project without variables
        // gives none.
        const char* open = nullptr;
        for (const Variable* v : objlist_items<Variable>(project_->variables)) {
            const bool output = std::find(outputs_.begin(), outputs_.end(), v) != outputs_.end();
            const char* section = output ? "VAR_OUTPUT" : "VAR_INPUT";
            // Addresses are compared here, not characters. This relies on open having been taken
            // from the conditional just above, so a section name built elsewhere would not match.
            if (open != section) {
                out_ += open != nullptr ? "END_VAR\n\n" : "";
                out_ += std::string(section) + "\n";
                open = section;
            }
            out_ += "    " + names_[v] + " : REAL;\n";
        }
        if (open != nullptr) {
            out_ += "END_VAR\n\n";
        }
    }

    // The grid that converts indices and grades of this variable to real units. It uses
    // max_grade_, so run() must have set that first.
    FclGrid grid_of(const Variable* v) const {
        return {v->lower_bound, v->upper_bound, v->resolution, max_grade_};
    }

    // Writes the FUZZIFY or DEFUZZIFY block. The range and the terms have the same form on both
    // sides; only outputs get a method and an accumulation.
    bool variable_block(const Variable* v, bool output) {
        const FclGrid grid = grid_of(v);
        out_ += std::string(output ? "DEFUZZIFY " : "FUZZIFY ") + names_[v] + "\n";
        out_ += "    RANGE := (" + fcl_number_text(v->lower_bound) + " .. " +
                fcl_number_text(v->upper_bound) + ");\n";
        const bool singletons = v->curve_type != CURVE_FUNCTION;
        for (const Member* m : objlist_items<Member>(v->members)) {
            // Refused before anything reads the first point, which the singleton branch below
            // takes without a further test.
            if (objlist_is_empty(m->points)) {
                return fail("attribute " + quoted(m->name) + " of " + quoted(v->name) +
                            " has no points");
            }
            out_ += "    TERM " + names_[m] + " :=";
            if (singletons) {
                const MBPoint* s = static_cast<const MBPoint*>(objlist_first(m->points));
                // A singleton is written as a bare number, which is read back with height 1. For
                // the two maximum methods a lower point would therefore change its height, so it
                // must equal max_grade_.
                if (v->defuzzify_method != DEFUZZ_COG && s->y != max_grade_) {
                    return fail("singleton " + quoted(m->name) + " of " + quoted(v->name) +
                                " is not of full height, which FCL cannot express");
                }
                out_ += " " + fcl_index_text(grid, s->x);
            } else {
                for (const MBPoint* p : objlist_items<MBPoint>(m->points)) {
                    out_ +=
                        " (" + fcl_index_text(grid, p->x) + ", " + fcl_grade_text(grid, p->y) + ")";
                }
            }
            out_ += ";\n";
        }
        if (output) {
            // The maximum methods are tested first and apply to curves and singletons alike. What
            // remains is the centre of gravity, written as COGS when the attributes are singletons
            // and as COG otherwise.
            const char* method = "COG";
            if (v->defuzzify_method == DEFUZZ_MAX_LEFT) {
                method = "LM";
            } else if (v->defuzzify_method == DEFUZZ_MAX_RIGHT) {
                method = "RM";
            } else if (singletons) {
                method = "COGS";
            }
            out_ += std::string("    METHOD : ") + method + ";\n";
            // No DEFAULT: NC is what the engine does, and fuzzylite reads no
            // "NC".
            out_ += "    ACCU : MAX;\n";
        }
        out_ += std::string(output ? "END_DEFUZZIFY" : "END_FUZZIFY") + "\n\n";
        return true;
    }

    // ---- rules ----

    struct Rule {
        // The node that feeds the conclusions directly: an input attribute, an operator or a
        // weighting. For a weighting the condition is the node below it.
        const FuzzyOp* top;
        // The output attribute nodes fed by top, in the order of its outputs; rules_of() drops
        // nodes that have none.
        std::vector<const FuzzyOp*> conclusions;
        int anchor;  // where the importer would make the rule's first node
    };

    // AND and product share one keyword in a rule, as OR and sum do. Which of the two is meant
    // stands in the head of the rule block, so rule_block() must refuse a set that mixes them.
    static bool is_family_and(std::int16_t t) { return t == OP_AND || t == OP_PRODUCT; }
    static bool is_family_or(std::int16_t t) { return t == OP_OR || t == OP_SUM; }

    // Appends the condition below n to *text, calling itself for the inputs. On failure *text may
    // hold a partial condition, but the export is then over.
    bool condition(const RuleSet* r, const FuzzyOp* n, int depth, std::string* text) {
        // The depth limit ends the recursion if the nodes form a cycle. The size limit (1048576
        // bytes) is needed as well, because a node used by several operators is written out again
        // at each use, and the text can grow far faster than the graph.
        if (depth > 1000 || text->size() > (1u << 20)) {
            return fail("the rules of rule set " + quoted(r->name) + " are too deep to write");
        }
        if (n->kind == NODE_ATTRIBUTE) {
            const Member* m = n->member;
            if (m == nullptr || m->variable == nullptr || n->role != ROLE_INPUT) {
                return fail("rule set " + quoted(r->name) + " holds a damaged attribute node");
            }
            *text += names_[m->variable] + " is " + names_[m];
            return true;
        }
        // A weighting on top of a rule has been stripped by rule_block() before the call, so one
        // met here lies inside the condition or directly under another weighting.
        if (n->op_type == OP_WEIGHT) {
            return fail("rule set " + quoted(r->name) +
                        " has a weighting inside a condition; FCL weights whole rules only");
        }
        // Inputs belonging to another rule set are left out, and an operator left with none is
        // refused, since nothing could be written for it.
        std::vector<const FuzzyOp*> inputs;
        for (const FuzzyOp* input : objlist_items<FuzzyOp>(n->inputs)) {
            if (input->rule_set == r) {
                inputs.push_back(input);
            }
        }
        if (inputs.empty()) {
            return fail("rule set " + quoted(r->name) + " has an operator without inputs");
        }
        const char* join = is_family_and(n->op_type) ? " and " : " or ";
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const FuzzyOp* input = inputs[i];
            *text += i == 0 ? "" : join;
            // AND binds tighter than OR, so only an OR inside an AND needs parentheses: "a is x
            // and (b is y or c is z)". An AND inside an OR reads correctly without them, and
            // nested operators of one kind are flattened by the parser anyway.
            const bool parens = is_family_and(n->op_type) && input->kind == NODE_OPERATOR &&
                                is_family_or(input->op_type);
            *text += parens ? "(" : "";
            if (!condition(r, input, depth + 1, text)) {
                return false;
            }
            *text += parens ? ")" : "";
        }
        return true;
    }

    // The rules in an order whose import makes the same nodes in the same
    // order and gives every attribute its sources in the same order.
    std::vector<Rule> rules_of(const RuleSet* r) {
        // The position of each node in the rule set's list, which serves as the measure for the
        // original order.
        std::map<const FuzzyOp*, int> index;
        int i = 0;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            index[n] = i++;
        }
        std::vector<Rule> rules;
        std::map<const FuzzyOp*, std::size_t> rule_of;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            if (n->kind == NODE_ATTRIBUTE && n->role != ROLE_INPUT) {
                continue;
            }
            Rule rule{n, {}, index[n]};
            for (const FuzzyOp* o : objlist_items<FuzzyOp>(n->outputs)) {
                if (o->rule_set == r && o->kind == NODE_ATTRIBUTE && o->role == ROLE_OUTPUT) {
                    rule.conclusions.push_back(o);
                }
            }
            // A node without conclusions, such as an inner operator, is no rule of its own; its
            // text appears within the condition of the rule above it.
            if (rule.conclusions.empty()) {
                continue;
            }
            if (n->kind == NODE_OPERATOR && n->op_type == OP_WEIGHT) {
                // A weighting takes the position of the operator below it, since that is made
                // first: with the operator at 3 and the weighting at 5 the anchor is 3. Over a
                // plain attribute the weighting keeps its own position. The count() test also
                // keeps index[] from inserting a node that is not in this set.
                const FuzzyOp* under = static_cast<const FuzzyOp*>(objlist_first(n->inputs));
                if (under != nullptr && under->kind == NODE_OPERATOR && index.count(under)) {
                    rule.anchor = index[under];
                }
            }
            rule_of[n] = rules.size();
            rules.push_back(rule);
        }
        // Each attribute's sources must come in their order: edges between
        // consecutive ones, then Kahn's order, earliest anchor first.
        std::vector<std::set<std::size_t>> after(rules.size());
        // For each rule, the number of different rules that still have to come before it.
        std::vector<int> pending(rules.size(), 0);
        for (const FuzzyOp* o : objlist_items<FuzzyOp>(r->nodes)) {
            if (o->kind != NODE_ATTRIBUTE || o->role != ROLE_OUTPUT || o->member == nullptr) {
                continue;
            }
            // Rule numbers start at 0, so -1 means that no source of this attribute has been seen
            // yet.
            long previous = -1;
            // Example: sources that belong to rules 2, 0, 1 give the edges 2 to 0 and 0 to 1.
            // Rules 0 and 1 then have one predecessor each, and the result is 2, 0, 1 whatever
            // their anchors are.
            for (const FuzzyOp* s : objlist_items<FuzzyOp>(o->member->sources)) {
                const auto it = rule_of.find(s);
                if (s->rule_set != r || it == rule_of.end()) {
                    continue;
                }
                const long k = static_cast<long>(it->second);
                // The count rises only when the edge is new. Two attributes can demand the same
                // pair, and counting it twice would leave the rule waiting, because the edge is
                // released once.
                if (previous >= 0 && previous != k &&
                    after[previous].insert(static_cast<std::size_t>(k)).second) {
                    ++pending[k];
                }
                previous = k;
            }
        }
        std::vector<Rule> ordered;
        std::vector<bool> done(rules.size(), false);
        // The set keeps the smallest anchor in front. Equal anchors, as with two weightings over
        // one operator, fall back to the rule number.
        std::set<std::pair<int, std::size_t>> ready;  // (anchor, rule)
        for (std::size_t k = 0; k < rules.size(); ++k) {
            if (pending[k] == 0) {
                ready.insert({rules[k].anchor, k});
            }
        }
        while (ordered.size() < rules.size()) {
            std::size_t b = 0;
            if (!ready.empty()) {
                b = ready.begin()->second;
                ready.erase(ready.begin());
            } else {
                // Contradicting orders: the earliest of the rest.
                long best = -1;
                // Reached when the remaining rules wait for each other, for example when one
                // attribute wants 0 before 1 and another 1 before 0. Taking one of them regardless
                // breaks the cycle, at the price of one attribute's order.
                for (std::size_t k = 0; k < rules.size(); ++k) {
                    if (!done[k] &&
                        (best < 0 ||
                         rules[k].anchor < rules[static_cast<std::size_t>(best)].anchor)) {
                        best = static_cast<long>(k);
                    }
                }
                // The loop condition guarantees that a rule is still left, so best is not -1 here.
                b = static_cast<std::size_t>(best);
            }
            if (done[b]) {
                continue;
            }
            done[b] = true;
            for (const std::size_t k : after[b]) {
                // A rule taken early to break a cycle can reach zero afterwards; the done test
                // keeps it from being queued a second time.
                if (--pending[k] == 0 && !done[k]) {
                    ready.insert({rules[k].anchor, k});
                }
            }
            ordered.push_back(rules[b]);
        }
        return ordered;
    }

    // Looks through all operators first, because the block head names one AND and one OR for the
    // whole set, and only then writes the rules. A rule set without rules still gets an empty
    // block.
    bool rule_block(const RuleSet* r) {
        bool has_and = false;
        bool has_product = false;
        bool has_or = false;
        bool has_sum = false;
        for (const FuzzyOp* n : objlist_items<FuzzyOp>(r->nodes)) {
            if (n->kind != NODE_OPERATOR) {
                continue;
            }
            switch (n->op_type) {
                case OP_AND:
                    has_and = true;
                    break;
                case OP_PRODUCT:
                    has_product = true;
                    break;
                case OP_OR:
                    has_or = true;
                    break;
                case OP_SUM:
                    has_sum = true;
                    break;
                case OP_WEIGHT:
                    break;
                case OP_AVERAGE:
                    return fail("rule set " + quoted(r->name) +
                                " uses an average operator, which FCL cannot express");
                case OP_GAMMA:
                    return fail("rule set " + quoted(r->name) +
                                " uses a gamma operator, which FCL cannot express");
                default:
                    return fail("rule set " + quoted(r->name) + " holds an unknown operator");
            }
        }
        if (has_and && has_product) {
            return fail("rule set " + quoted(r->name) +
                        " mixes AND and product operators; an FCL rule block has one AND");
        }
        if (has_or && has_sum) {
            return fail("rule set " + quoted(r->name) +
                        " mixes OR and sum operators; an FCL rule block has one OR");
        }
        out_ += "RULEBLOCK " + names_[r] + "\n";
        // A set that uses neither operator of a family gets MIN or MAX, which then has no effect
        // on its rules.
        out_ += std::string("    AND : ") + (has_product ? "PROD" : "MIN") + ";\n";
        out_ += std::string("    OR : ") + (has_sum ? "ASUM" : "MAX") + ";\n";
        out_ += "    ACT : MIN;\n";
        int number = 0;
        for (const Rule& rule : rules_of(r)) {
            const FuzzyOp* top = rule.top;
            bool weighted = false;
            if (top->kind == NODE_OPERATOR && top->op_type == OP_WEIGHT) {
                weighted = true;
                // Moves top to the condition below the weighting, while rule.top stays on the
                // weighting, whose param is the weight read further down.
                top = static_cast<const FuzzyOp*>(objlist_first(top->inputs));
                if (top == nullptr) {
                    return fail("rule set " + quoted(r->name) + " has a weighting without input");
                }
            }
            std::string text;
            if (!condition(r, top, 0, &text)) {
                return false;
            }
            // Numbers start at 1 in each rule set and follow the order from rules_of(), not the
            // positions of the nodes.
            out_ += "    RULE " + std::to_string(++number) + " : if " + text + " then ";
            for (std::size_t i = 0; i < rule.conclusions.size(); ++i) {
                const Member* m = rule.conclusions[i]->member;
                out_ += (i ? " and " : "") + names_[m->variable] + " is " + names_[m];
            }
            if (weighted) {
                // Written as a negated range test so that a NaN weight is refused too. A weight of
                // exactly 0 or 1 is accepted and written out.
                if (!(rule.top->param >= 0.0 && rule.top->param <= 1.0)) {
                    return fail("rule set " + quoted(r->name) + " has a weight of " +
                                fcl_number_text(rule.top->param) + ", outside 0 .. 1");
                }
                out_ += " with " + fcl_number_text(rule.top->param);
            }
            out_ += ";\n";
        }
        out_ += "END_RULEBLOCK\n\n";
        return true;
    }

    const Project* project_;
    std::string& out_;
    std::string* error_;
    std::vector<std::string>* warnings_;
    // The initial value is only a placeholder; run() replaces it before any grid is built.
    std::uint16_t max_grade_ = 255;
    std::vector<const Variable*> inputs_;
    std::vector<const Variable*> outputs_;
    // Identifiers of variables, attributes and rule sets together, keyed by object address.
    // Lookups use operator[], which would yield an empty name for an object that name_everything()
    // has not seen.
    std::map<const void*, std::string> names_;
};

}  // namespace

// Clears old warnings and text, so the caller's strings can be reused. *error is written only on
// failure and otherwise keeps what it held, so the return value decides, not the message.
bool fcl_export(const Project* project, std::string* text, std::string* error,
                std::vector<std::string>* warnings) {
    warnings->clear();
    Exporter exporter(project, text, error, warnings);
    return exporter.run();
}
