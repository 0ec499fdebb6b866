#pragma once
// A project as JSON: the text `info --json` prints and `build` reads back.
// The schema is written up in docs/project-json.md; `schema` names its
// version, which changes whenever a field changes its meaning.

#include <nlohmann/json.hpp>
#include <string>

#include "foundation/objlist.h"

struct Project;

constexpr int kProjectJsonSchema = 1;

// The whole model of `project`. `old_format` is the generation of the file
// it was read from ("format"); the rest is the model itself.
nlohmann::json project_to_json(const Project* project, bool old_format);

// The names of the records in `list` (variables or rule sets), in order.
template <typename T>
nlohmann::json json_names(const ObjList* list) {
    nlohmann::json out = nlohmann::json::array();
    for (const T* item : objlist_items<T>(list)) {
        out.push_back(item->name);
    }
    return out;
}

// Builds `project` from `doc`, tearing down what it held first, and sets
// grade_levels. Every field project_to_json writes is read; "format" and the
// derived fields (a node's "index" and "outputs", an attribute node's
// "inputs", "text_size", "extra_size") may be left out and, when given, must
// be what the rest makes of them. True on success: project_to_json of the
// result then gives `doc` again, but for "format" (a built project is of the
// current generation). False with `*error` set to "PATH: what is wrong"
// (PATH as in `variables[2].members[0].points[3]`, empty for the document
// itself); the project is then empty.
bool project_from_json(const nlohmann::json& doc, Project* project, std::string* error);
