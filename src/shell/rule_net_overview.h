#pragma once
// Stands in for the rule net while no rule-net window kind is registered:
// the project's variables and rule sets at their places in the net, with
// their connections, read only. A double click on a variable opens its
// window.

class OrbWindow;
class QMdiArea;
struct Project;

// The title of the rule-net window.
extern const char* const kRuleNetTitle;

// Opens the overview of `project` as an MDI child of `client`.
OrbWindow* open_rule_net_overview(QMdiArea* client, Project* project);
