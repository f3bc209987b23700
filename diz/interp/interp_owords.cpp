// O-word lines: recording subroutine and repeat bodies, calls, and skipping.
#include "diz/interp/interp_internal.h"

namespace diz {

namespace {

// Values start at 1, so an o_type of 0 matches no case and falls to the default branch of
// execute_o_line.
enum {
    O_SUB = 1,
    O_ENDSUB,
    O_CALL,
    O_REPEAT,
    O_ENDREPEAT,
    O_DO,
    O_WHILE,
    O_IF,
    O_ELSEIF,
    O_ELSE,
    O_ENDIF,
    O_BREAK,
    O_CONTINUE,
    O_ENDWHILE,
    O_RETURN
};

// The slot at current_sub receives the body, and an index outside x.subs is refused before
// anything is touched. Older bodies are cleared before the slot takes the number, since the loop
// would otherwise also wipe the new slot.
int begin_subroutine_record(TExec& x, int number) {
    if (x.s.current_sub < 0 || x.s.current_sub >= static_cast<int>(x.subs.size()))
        return NCE_TOO_MANY_SUBROUTINE_LEVELS; // slot table full: refuse further definitions
    // A new definition replaces any older body with the same number, which
    // calls would otherwise keep finding first.
    for (TSubroutineSlot& older : x.subs)
        if (older.Number == number) {
            older.Number = 0;
            if (older.Lines) older.Lines->clear();
        }
    TSubroutineSlot& slot = x.subs[x.s.current_sub];
    slot.Number = number;
    if (!slot.Lines) slot.Lines = std::make_unique<std::vector<std::u16string>>();
    slot.Lines->clear();
    return RS274NGC_OK;
}

// sub_context[call_level - 1] holds what the call line saved at that level, so parameters #1 to
// #31 and the line counter get the caller's values back. At level 0 nothing happens.
void leave_call_level(TInterpSetup& s) {
    if (s.call_level <= 0) return;
    s.call_level -= 1;
    const TSubContext& c = s.sub_context[s.call_level];
    for (int i = 0; i < 31; ++i)
        s.parameters[1 + i].Value = c.SavedParams[i];
    s.sequence_number = c.ReturnSequence;
}

// Inside a call the sub or repeat line is being replayed, so nothing is recorded. Otherwise
// skipping_o is set to the body's own number, and the following lines, which carry other numbers,
// are ignored until the matching end line.
int start_definition(TExec& x, const blockStruct& b) {
    TInterpSetup& s = x.s;
    s.skipping_o = 0;
    if (s.call_level != 0) return RS274NGC_OK;
    if (s.defining_sub == 1) return NCE_NESTED_SUBROUTINE_DEFINITION;
    CHP(begin_subroutine_record(x, b.o_number));
    s.skipping_o = b.o_number;
    s.defining_sub = 1;
    return RS274NGC_OK;
}

// At a call level above 0 the end line closes a replayed body and returns to the caller; at level
// 0 it must close a recording, or no matching start line was seen.
int end_definition(TExec& x, bool repeatBlock) {
    TInterpSetup& s = x.s;
    s.current_sub += 1;
    s.skipping_o = 0;
    if (s.call_level != 0) {
        leave_call_level(s);
        return RS274NGC_OK;
    }
    if (s.defining_sub != 1) return NCE_SUBROUTINE_DOES_NOT_EXIST;
    s.defining_sub = 0;
    if (repeatBlock) s.call_level += 1; // replay the recorded block at once
    return RS274NGC_OK;
}

} // namespace

int execute_o_line(TExec& x, const blockStruct& b) {
    TInterpSetup& s = x.s;
    const int number = b.o_number;
    // While skipping, only a line with the skipped number reaches the switch: when skipping 100,
    // "o200 if" returns at once and "o100 endif" ends the skip.
    if (s.skipping_o != 0 && s.skipping_o != number) return RS274NGC_OK;

    switch (b.o_type) {
    case O_SUB:
    case O_REPEAT:
        return start_definition(x, b);
    case O_ENDSUB:
        return end_definition(x, false);
    case O_ENDREPEAT:
        return end_definition(x, true);
    case O_CALL: {
        s.skipping_o = 0;
        // sub_context has 11 entries; refusing level 10 and above keeps the entry written below
        // inside the array.
        if (s.call_level >= 10) return NCE_TOO_MANY_SUBROUTINE_LEVELS;
        TSubContext& c = s.sub_context[s.call_level];
        c.ReturnSequence = s.sequence_number;
        // Arguments b.params[0] to b.params[30] become parameters #1 to #31; the old values come
        // back in leave_call_level.
        for (int i = 0; i < 31; ++i) {
            c.SavedParams[i] = s.parameters[1 + i].Value;
            s.parameters[1 + i].Value = b.params[i];
        }
        s.call_level += 1;
        return RS274NGC_OK;
    }
    case O_DO:
        s.skipping_o = 0;
        // Only one do is tracked, so a later do line replaces the number.
        s.open_do = number;
        return RS274NGC_OK;
    case O_WHILE:
        s.skipping_o = 0;
        if (s.open_do == number) {
            s.open_do = 0; // the end of a do block: nothing follows to skip
            return RS274NGC_OK;
        }
        // A false condition skips the body up to the matching endwhile, as if does.
        if (s.test_value == 0) s.skipping_o = number;
        return RS274NGC_OK;
    case O_IF:
        // test_value was set by the reader from the condition; executed_if records that a branch
        // of this if has run.
        if (s.test_value != 0) {
            s.skipping_o = 0;
            s.executed_if = 1;
        } else {
            s.skipping_o = number;
            s.executed_if = 0;
        }
        return RS274NGC_OK;
    case O_ELSEIF:
        // A running branch that meets elseif starts skipping to endif. A skipped one runs this
        // branch only if no earlier branch ran and the condition holds.
        if (s.skipping_o != number) {
            s.skipping_o = number;
        } else if (s.executed_if > 0 || s.test_value == 0) {
            // keep skipping
        } else {
            s.skipping_o = 0;
            s.executed_if = 1;
        }
        return RS274NGC_OK;
    case O_ELSE:
        // After a branch has run, the else body is skipped; if every condition was false, so this
        // number is being skipped, the else body runs.
        if (s.executed_if > 0) {
            s.skipping_o = number;
        } else if (s.skipping_o == number) {
            s.executed_if = 1;
            s.skipping_o = 0;
        }
        return RS274NGC_OK;
    case O_ENDIF:
        s.skipping_o = 0;
        s.executed_if = 1;
        return RS274NGC_OK;
    case O_BREAK:
        // Break skips every line up to the endwhile of the same number, where the skip ends.
        s.skipping_o = number;
        return RS274NGC_OK;
    case O_CONTINUE:
        if (s.skipping_o != number) {
            s.skipping_o = number;
            // doing_continue marks the skip as a continue; endwhile clears it when the skip ends.
            s.doing_continue = 1;
        }
        return RS274NGC_OK;
    case O_ENDWHILE:
        if (s.skipping_o == number) {
            s.skipping_o = 0;
            if (s.doing_continue > 0) s.doing_continue = 0;
        }
        return RS274NGC_OK;
    case O_RETURN:
        // Outside a call a return line is ignored.
        if (s.call_level != 0) {
            s.skipping_o = 0;
            leave_call_level(s);
        }
        return RS274NGC_OK;
    default:
        return RS274NGC_OK;
    }
}

} // namespace diz
