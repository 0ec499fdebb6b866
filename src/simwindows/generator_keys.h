#pragma once
// The keyboard of the data generator window: where Tab leads and what
// Enter in an edit does.

enum class GeneratorControl { From, To, Count, Start, Stop };

struct GeneratorFocus {
    GeneratorControl control;
    int row;  // for From and To; 0 otherwise

    bool operator==(const GeneratorFocus&) const = default;
};

// Tab in an edit goes "von" 1, "bis" 1, "von" 2, ... "bis" of the last row,
// the step count, then "Stop" while the simulator runs and "Start"
// otherwise. Tab on a button goes to the first "von", or to the step count
// when there are no rows.
GeneratorFocus generator_next_focus(GeneratorFocus from, int rows, bool sim_running);

enum class EnterAction { ClickStart, ClickStop, Nothing };

// Enter in an edit: "Stop" during this window's own run, nothing during
// another window's run, "Start" otherwise.
EnterAction generator_enter_action(bool sim_active, bool own_run);
