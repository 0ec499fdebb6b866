#pragma once
// The two dialogs of an operator's parameter: "Gewichtungsfaktor" (the
// factor of a weighting node) and "Gamma Operator" (the gamma value), both
// editing the node's `param` in 0.0 ... 1.0. The network plan and the rule
// matrix open them for an operator node.
//
// The edit (control 101, at most 20 characters) starts with the value as
// "%1.3lf", all selected; OK (1) is enabled only while it is not empty. OK
// reads the text as atof does ("C" locale; a text that is no number reads
// as 0.0) and closes only for a value within 0.0 ... 1.0; any other value
// shows error 75 (weight) or 74 (gamma) and leaves the dialog open with the
// typed text. "Abbrechen" (2) closes without touching the node.

class QWidget;
struct FuzzyOp;

// True when the dialog ended with OK: `param` holds the new value, and when
// it changed the project is marked modified (set_modified). False for a
// null node or "Abbrechen"; `param` is then as it was.
bool weight_dialog(QWidget* owner, FuzzyOp* op);
bool gamma_dialog(QWidget* owner, FuzzyOp* op);
