/*
 * Pure decisions without any window access: the caller passes in the row count and the simulator's
 * state and carries out the answer itself.
 */
#include "simwindows/generator_keys.h"

GeneratorFocus generator_next_focus(GeneratorFocus from, int rows, bool sim_running) {
    const GeneratorFocus first = rows > 0 ? GeneratorFocus{GeneratorControl::From, 0}
                                          : GeneratorFocus{GeneratorControl::Count, 0};
    switch (from.control) {
        case GeneratorControl::From:
            return {GeneratorControl::To, from.row};
        case GeneratorControl::To:
            // With two rows, "bis" of row 0 leads to "von" of row 1, and "bis" of row 1 to the
            // step count.
            if (from.row + 1 < rows) {
                return {GeneratorControl::From, from.row + 1};
            }
            return {GeneratorControl::Count, 0};
        case GeneratorControl::Count:
            return {sim_running ? GeneratorControl::Stop : GeneratorControl::Start, 0};
        case GeneratorControl::Start:
        case GeneratorControl::Stop:
            break;
    }
    return first;
}

EnterAction generator_enter_action(bool sim_active, bool own_run) {
    // own_run counts only while a simulation is active.
    if (sim_active) {
        return own_run ? EnterAction::ClickStop : EnterAction::Nothing;
    }
    return EnterAction::ClickStart;
}
