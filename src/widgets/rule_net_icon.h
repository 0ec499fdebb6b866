#pragma once
// The icon of the rule net and of every view of a rule set: two variables
// feeding a rule set.

#include <QIcon>

QIcon rule_net_icon();
