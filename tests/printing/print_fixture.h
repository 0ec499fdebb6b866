#pragma once
// A small project to print: three variables and one rule set, built in
// code, freed with everything it owns when the fixture goes.

#include "model/project.h"
#include "support/project_builder.h"

struct PrintProject {
    PrintProject() {
        project = project_create();
        temperatur = builder::variable(project, "Temperatur", {"kalt", "warm"}, 101, 0.0, 100.0);
        druck = builder::variable(project, "Druck", {"hoch"}, 101, 0.0, 10.0);
        ventil = builder::variable(project, "Ventil", {"zu", "auf"}, 101, 0.0, 1.0);
        regler = builder::rule_set(project, "Regler", {temperatur, druck}, {ventil});
        builder::rule(regler, OP_AND, {member_find(temperatur, "warm"), member_find(druck, "hoch")},
                      member_find(ventil, "auf"));
        builder::set_kinds(project);
    }
    ~PrintProject() { project_free(project); }
    PrintProject(const PrintProject&) = delete;
    PrintProject& operator=(const PrintProject&) = delete;

    Project* project;
    Variable* temperatur;
    Variable* druck;
    Variable* ventil;
    RuleSet* regler;
};
