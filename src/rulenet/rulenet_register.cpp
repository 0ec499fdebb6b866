/*
 * Enters open_rule_net in the registry as the rule net's factory.
 */
#include "rulenet/rulenet_register.h"

#include "rulenet/rule_net_window.h"
#include "shell/window_kinds.h"

void rulenet_register(WindowKinds& kinds) {
    kinds.rule_net = open_rule_net;
}
