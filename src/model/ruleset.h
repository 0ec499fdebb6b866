#pragma once
// Rule sets and their operator graph.
//
// Two link levels: variable <-> rule set (Variable::input_of / output_of and
// RuleSet::inputs / outputs) and node -> node (FuzzyOp::inputs / outputs,
// plus Member::sources for output attribute nodes). Only these operations
// change links. A RuleSet owns its nodes, its aux pairs and its text block.
// Every operation accepts null, foreign and stale-looking arguments and then
// answers with a status code (status.h) instead of changing anything.

#include <cstdint>

#include "foundation/objlist.h"
#include "model/status.h"
#include "model/variable.h"
#include "platform/window.h"

struct Project;

// FuzzyOp::kind.
constexpr std::int16_t NODE_ATTRIBUTE = 0;
constexpr std::int16_t NODE_OPERATOR = 1;

// FuzzyOp::role.
constexpr std::int16_t ROLE_INPUT = 1;     // input attribute
constexpr std::int16_t ROLE_OPERATOR = 2;  // operator
constexpr std::int16_t ROLE_OUTPUT = 3;    // output attribute

// FuzzyOp::op_type.
constexpr std::int16_t OP_AND = 0;      // "Und"
constexpr std::int16_t OP_OR = 1;       // "Oder"
constexpr std::int16_t OP_WEIGHT = 2;   // "Gewichtung": one input, times param
constexpr std::int16_t OP_AVERAGE = 3;  // "Durchschnitt"
constexpr std::int16_t OP_PRODUCT = 4;  // "Produkt"
constexpr std::int16_t OP_SUM = 5;      // "Summe"
constexpr std::int16_t OP_GAMMA = 6;    // "Gamma", with param
constexpr std::int16_t kOpTypeCount = 7;

// RuleSet::edit_mode.
constexpr std::int16_t EDIT_NETWORK = 1;
constexpr std::int16_t EDIT_MATRIX = 2;
constexpr std::int16_t EDIT_TEXT = 3;
constexpr std::int16_t EDIT_TABLE = 4;

// Lock bits of a rule set's lock_flags (error code 52).
constexpr std::uint8_t RS_LOCK_REMOVE = 0x01;  // removing edges, deleting operators
constexpr std::uint8_t RS_LOCK_RULES = 0x02;   // placing operators, edges, rule edits

struct RuleSet {
    char name[kNameBytes];
    std::int16_t edit_mode;
    std::uint8_t lock_flags;
    std::uint8_t lock_pad[3];
    Window window;
    std::int16_t net_x;
    std::int16_t net_y;
    Window net_symbol;
    ObjList* inputs;   // Variable* read
    ObjList* outputs;  // Variable* written
    ObjList* nodes;    // FuzzyOp*, owned
    ObjList* aux;      // owned scratch pairs of the rule text generator
    std::uint16_t text_size;
    void* text;               // owned block from mem_alloc, text_size bytes
    std::int16_t eval_level;  // working field of the simulator core, -1 not placed
};

struct FuzzyOp {
    std::int16_t kind;
    std::int16_t role;
    std::int16_t col;  // x in the network plan
    std::int16_t row;  // y in the network plan
    std::int16_t box_width;
    std::int16_t box_height;
    Window window;
    RuleSet* rule_set;  // owner
    ObjList* inputs;    // FuzzyOp* feeding this node
    Grade grade;
    ObjList* outputs;  // FuzzyOp* fed by this node
    std::int16_t mark;
    std::int16_t order_no;
    Member* member;            // attribute node: the attribute it stands for
    std::int16_t op_type;      // operator node: OP_...
    double param;              // weight (OP_WEIGHT) or gamma (OP_GAMMA)
    std::uint64_t eval_stamp;  // working field of the engine's node walk
};

// A new rule set: empty name, edit_mode 1, empty inputs, outputs, nodes, aux.
// Null on exhaustion.
RuleSet* ruleset_create();

// A new node of R (not yet in R.nodes): role 2, empty lists; an operator
// gets op_type 0 and param 1.0. Null for a null rule set, a kind other than
// 0 or 1, or exhaustion.
FuzzyOp* node_create(RuleSet* rule_set, std::int16_t kind);

// Frees a node that is in no list any more: its two lists and the record.
void node_free(FuzzyOp* node);

// A new operator node of that type and parameter, appended to R.nodes.
// Null for a null rule set or on exhaustion (nothing is left behind).
FuzzyOp* ruleset_add_operator(RuleSet* rule_set, std::int16_t op_type, double param = 1.0);

// Connects V as an input of R and gives R one input attribute node per
// attribute. 7 null, 2 already an input, 5 already an output, 1 exhaustion
// (nothing left behind), 0 done.
std::int16_t connect_input(Variable* variable, RuleSet* rule_set);
// The same as an output, with output attribute nodes.
std::int16_t connect_output(RuleSet* rule_set, Variable* variable);
// Takes V out of R and removes V's attribute nodes with the cascade (rules
// that lose their meaning go too). 3 not connected, 7 inconsistent, 0 done.
//
// The cascade for an input attribute: an operator fed by attribute nodes only
// goes with the single-input operators (weightings) behind it, unless it is
// part of a larger expression (that chain reaches an operator with further
// inputs) and keeps another input; then, as any operator with an operator
// among its inputs, it only loses the edge. For an output attribute: each
// operator concluding it goes with what feeds nothing else, back to the
// attribute inputs.
std::int16_t disconnect(Variable* variable, RuleSet* rule_set);

// Makes the edge source -> target. 7 invalid (null, same node, nodes of
// different rule sets, nodes not in their rule set, an attribute node without
// variable), 6 the roles forbid it, the attribute would conclude its own
// variable, or the edge would close a cycle, 2 present, 1 a weighting node
// that has its input or exhaustion, 0 done. Operator lists stay sorted by
// (row, col).
std::int16_t node_link(FuzzyOp* target, FuzzyOp* source);

// node_link without sorting the two operator lists, for a caller that makes
// many edges at once and then calls node_sort_lists on every node it
// linked (the lists come out as node_link leaves them: the sort is
// stable).
std::int16_t node_link_unsorted(FuzzyOp* target, FuzzyOp* source);
// Removes the edge source -> target. 7 invalid, 6 roles, 3 no such edge, 0.
std::int16_t node_unlink(FuzzyOp* target, FuzzyOp* source);
// Removes every edge of N and every stale reference to it within R; 1, or 0
// when N is not a node of R.
std::int16_t node_isolate(RuleSet* rule_set, FuzzyOp* node);
// Deletes operator node N of R with all its edges and frees it: 1; 0 for an
// attribute node or a node not of R.
std::int16_t node_delete(RuleSet* rule_set, FuzzyOp* node);
// Sorts a node's inputs and outputs by (row, col).
void node_sort_lists(FuzzyOp* node);

// Takes M out of its variable and removes its attribute nodes with the
// cascade. 7 no variable or not in it, 0 done. The caller frees M
// (member_free).
std::int16_t member_remove(Member* member);
// Gives a new member of V its attribute nodes in every rule set V is
// connected to (outputs first); rule sets that have one already are skipped.
// 1 on the first failure (the caller removes M again), 7 null or M not one
// of V's members, 0 done.
std::int16_t member_attach_nodes(Variable* variable, Member* member);

// Disconnects V everywhere, takes it out of P.variables and frees it with
// its attributes. 7 no list or V not in it, 0 done.
std::int16_t variable_delete(Project* project, Variable* variable);
// Disconnects every variable of R, frees its nodes and everything it owns
// and takes it out of P.rule_sets. 7 no list or R not in it, 0 done.
std::int16_t ruleset_delete(Project* project, RuleSet* rule_set);
// Frees a rule set that is in no project list: disconnects, frees nodes,
// lists, aux pairs and text.
void ruleset_free(RuleSet* rule_set);
// Deletes every operator node and every edge of R. 7 null, 0 done.
std::int16_t ruleset_clear_network(RuleSet* rule_set);
// Merges nested AND/OR nodes of the same type, deletes operators without
// inputs or outputs, sorts every node's lists. 1 on success, 0 on failure.
std::int16_t ruleset_simplify(RuleSet* rule_set);
// 1 when the rules of R can be shown in the edit mode (1..4), else 0.
std::int16_t ruleset_can_show(const RuleSet* rule_set, std::int16_t mode);
// Why the edit mode cannot show the rules of R (a sentence for the user,
// "Eine Regel hat nur eine Bedingung"), null when it can.
const char* ruleset_show_refusal(const RuleSet* rule_set, std::int16_t mode);
// For a rule set read with edit_mode 0: 2 when the matrix can show it, else 1.
void ruleset_fix_edit_mode(RuleSet* rule_set);

// The rule of O's rule set concluding output attribute node O from exactly
// the input nodes L (compared as sets); a weighting node is looked through.
// This variant returns the operator (the one under a weighting); null when
// there is none.
FuzzyOp* ruleset_find_rule(const ObjList* inputs, const FuzzyOp* output);
// The same search, returning the weighting node when the match went through
// one, else null.
FuzzyOp* ruleset_find_rule_weighting(const ObjList* inputs, const FuzzyOp* output);

// A rule as the rule views see it: an operator node that is no weighting,
// concluding its output attributes directly or through a weighting node
// that is its first output.
//
// The weighting the rule concludes through, or null.
FuzzyOp* rule_weighting(const FuzzyOp* rule);
// The nodes the rule concludes: the weighting's outputs, or its own.
const ObjList* rule_conclusions(const FuzzyOp* rule);
// Calls `visit` with each rule of the rule set, in node order: every
// operator node but the weightings.
template <typename Visit>
void for_each_rule(const RuleSet* rule_set, Visit&& visit) {
    for (FuzzyOp* n : objlist_items<FuzzyOp>(rule_set ? rule_set->nodes : nullptr)) {
        if (n && n->kind == NODE_OPERATOR && n->op_type != OP_WEIGHT) {
            visit(n);
        }
    }
}

// The connection tests.
bool member_is_connected(const Member* member);
bool variable_is_connected(const Variable* variable);
bool variable_connected_in(const Variable* variable, const RuleSet* rule_set);
bool node_is_connected(const RuleSet* rule_set, const FuzzyOp* node);
bool ruleset_has_rules(const RuleSet* rule_set);

// The role a variable's links give it (its `kind`): VAR_INPUT when only read
// by rule sets, VAR_OUTPUT when only written, VAR_INTERMEDIATE when both,
// VAR_UNCONNECTED when neither (and for null).
std::int16_t variable_link_kind(const Variable* variable);

// Lookups by handle: the first element whose handle matches, else null.
Variable* variable_by_symbol(const ObjList* variables, Window net_symbol);
RuleSet* ruleset_by_symbol(const ObjList* rule_sets, Window net_symbol);
FuzzyOp* node_by_window(const ObjList* nodes, Window window);
// The attribute node of member M in R, else null.
FuzzyOp* ruleset_member_node(const RuleSet* rule_set, const Member* member);
