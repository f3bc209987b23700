// Tool selection and change, spindles, tool length offset and tool data from G-code.
#include <cmath>

#include "diz/interp/interp_internal.h"

namespace diz {

namespace {

// Factor that brings block lengths to mm: 25.4 when length_units is 1, 10 when it is 3, and 1 for
// any other value.
double lengthFactor(const TInterpSetup& s) {
    if (s.length_units == 3) return 10.0;
    if (s.length_units == 1) return 25.4;
    return 1.0;
}

// Indices 0..2 and 6..8 are scaled by the length factor; 3, 4 and 5 are stored as written.
bool isLinearAxis(int i) {
    return i < 3 || i > 5;
}

// The axis words of a tool-setup block into axes, in mm: with L10 they give
// the current point less the word, and axes without a word get 0.
void set_tool_axes(const TExec& x, const blockStruct& b, TToolXYZABCUVW& axes) {
    const double f = lengthFactor(x.s);
    for (int i = 0; i < 9; ++i) {
        double v = 0;
        if (axisFlag(b, i)) {
            v = axisNumber(b, i);
            // With L10, a current value of 50 and a word of 20 give 30, which is then scaled if
            // the axis is linear.
            if (b.l_number == 10) v = x.s.current[i] - v;
        }
        axes.axis(i) = isLinearAxis(i) ? v * f : v;
    }
}

void select_spindle(TExec& x, const TSpindle& sp) {
    x.nml.SELECT_SPINDLE(sp.SpindleNum, sp.MinPWM, sp.MaxPWM, sp.MinRPM, sp.MaxRPM, sp.Frequency, x.id);
}

void load_tool_parameters(TExec& x, int n) {
    if (!x.tools) return;
    auto t = x.tools->GetToolByIndex(n);
    if (t->ID == -1) return;
    auto& p = x.s.parameters;
    p[5400].Value = n;
    for (int i = 0; i < 9; ++i)
        p[7000 + i].Value = t->Offsets.axis(i);
    for (int i = 7009; i <= 7013; ++i)
        p[i].Value = 0;
    p[7014].Value = t->Stack;
    for (int i = 0; i < 9; ++i)
        p[7015 + i].Value = t->Location.axis(i);
    p[7024].Value = 0;
    p[7025].Value = t->Description.Diameter;
    p[7026].Value = t->Description.FrontAngle;
    p[7027].Value = t->Description.BackAngle;
    p[7028].Value = t->Description.Length;
    p[7029].Value = t->Description.Style;
    p[7030].Value = t->Feedrate;
    p[7031].Value = t->Extra;
    p[7032].Value = t->SpindleSpeed;
    p[7033].Value = 0;
    p[7034].Value = 0;
    x.s.current_slot = n;
}

// Order matters: before must hold the frame offsets from before USE_TOOL_LENGTH_OFFSET, and
// shift_into_new_frame receives them only after the new offset is in use.
void apply_length_offset(TExec& x, double tlo, double two) {
    double before[9];
    frame_offsets(x, before);
    x.nml.USE_TOOL_LENGTH_OFFSET(tlo, two);
    shift_into_new_frame(x, before);
}

// The tool at the truncated P word, created through GetNewTool when the library has none there;
// nullptr when even that yields ID -1. Every caller holds the library lock around it.
std::shared_ptr<TTool> toolForSetup(TExec& x, const blockStruct& b) {
    const int n = truncWord(b.p_number);
    auto t = x.tools->GetToolByIndex(n);
    if (t->ID == -1) t = x.tools->GetNewTool(n);
    if (t->ID == -1) return nullptr;
    return t;
}

} // namespace

// Only records the choice: the T word must name a tool whose ID is not negative, and
// change_tool_in_spindle later acts on selected_tool_slot.
int convert_tool_select(TExec& x, const blockStruct& b) {
    if (!x.tools || x.tools->GetToolByIndex(b.t_number)->ID < 0) return NCE_TOOL_NOT_FOUND_IN_LIBRARY;
    x.nml.SELECT_TOOL(b.t_number, x.id);
    x.s.selected_tool_slot = b.t_number;
    return RS274NGC_OK;
}

int change_tool_in_spindle(TExec& x) {
    TInterpSetup& s = x.s;
    if (!x.tools) return RS274NGC_OK;
    TBaseToolLibrary& lib = *x.tools;
    const int n = s.selected_tool_slot;
    // User flag 210 stays set for the whole change; every return after this line sets it back to
    // 0.
    x.nml.SET_USER_FLAG(210, x.id);
    auto tool = lib.GetToolByIndex(n);
    // A tool bound to a spindle (Spindle > 0) makes that spindle current before the change.
    if (tool->Spindle > 0) lib.SetCurSpindle(tool->Spindle);
    TSpindle* sp = lib.Spindle(lib.CurSpindle());
    if (!sp) {
        x.nml.SET_USER_FLAG(0, x.id);
        return RS274NGC_OK;
    }
    auto current = lib.GetToolByIndex(sp->CurTool);
    // Tools sharing a stack change without scripts: the spindle is reselected, the new tool
    // declared and, when length_offset_index is nonzero, the offset is replaced by the new tool's
    // offsets and index.
    if (current->Stack == tool->Stack) {
        select_spindle(x, *sp);
        x.nml.DECLARE_TOOL(n, 3, x.id);
        if (s.length_offset_index != 0) {
            apply_length_offset(x, tool->Offsets.Z, tool->Offsets.X);
            s.length_offset_index = n;
        }
    } else {
        // A script that fails leaves the change undone: the tool it was to
        // place or pick up is not declared, and the failure is the result.
        if (sp->CurTool > 0) {
            select_spindle(x, *sp);
            load_tool_parameters(x, sp->CurTool);
            if (const int r = x.interp.rs274ngc_run_script(sp->PlaceScript, x.id.ComOptions)) {
                x.nml.SET_USER_FLAG(0, x.id);
                return r;
            }
            x.nml.DECLARE_TOOL(0, 3, x.id);
        }
        {
            // Only around the write: tool reads on other threads must not wait for the scripts.
            const TBaseToolLibrary::TLock lock = lib.Lock();
            sp->CurTool = 0;
        }
        // spindle_turning is set to 1 and the new tool's data loaded before PickupScript; with n
        // equal to 0 no pickup runs and CurTool ends at 0.
        s.spindle_turning = 1;
        load_tool_parameters(x, n);
        if (n > 0) {
            if (const int r = x.interp.rs274ngc_run_script(sp->PickupScript, x.id.ComOptions)) {
                s.current_slot = 0; // the old tool is placed, the new one not picked up
                x.nml.SET_USER_FLAG(0, x.id);
                return r;
            }
            select_spindle(x, *sp);
            x.nml.DECLARE_TOOL(n, 3, x.id);
        }
    }
    {
        const TBaseToolLibrary::TLock lock = lib.Lock();
        sp->CurTool = n;
    }
    s.current_slot = n;
    x.nml.SET_USER_FLAG(0, x.id);
    return RS274NGC_OK;
}

// Makes the selected tool the spindle's tool without running any script, then reselects the
// spindle, loads that tool's parameters and declares it with code 1.
int declare_tool_in_spindle(TExec& x) {
    if (!x.tools) return RS274NGC_OK;
    TSpindle* sp = x.tools->Spindle(x.tools->CurSpindle());
    if (!sp) return RS274NGC_OK;
    {
        const TBaseToolLibrary::TLock lock = x.tools->Lock();
        sp->CurTool = x.s.selected_tool_slot;
    }
    select_spindle(x, *sp);
    load_tool_parameters(x, sp->CurTool);
    x.nml.DECLARE_TOOL(sp->CurTool, 1, x.id);
    return RS274NGC_OK;
}

// On success the spindle becomes current, its settings are sent again and its present tool is
// loaded into the parameters and declared with code 2.
int select_spindle_by_number(TExec& x, int spindle) {
    if (!x.tools) return RS274NGC_OK;
    TSpindle* sp = x.tools->Spindle(spindle);
    if (!sp) return RS274NGC_OK; // beyond the spindle array: nothing to select
    x.tools->SetCurSpindle(spindle);
    select_spindle(x, *sp);
    load_tool_parameters(x, sp->CurTool);
    x.nml.DECLARE_TOOL(sp->CurTool, 2, x.id);
    return RS274NGC_OK;
}

int convert_tool_length_offset(TExec& x, int g, const blockStruct& b) {
    TInterpSetup& s = x.s;
    // A g of 490 drops the offset by applying zeros and clearing length_offset_index; 430 applies
    // the H word's tool offsets, and any other value is an error.
    if (g == 490) {
        apply_length_offset(x, 0, 0);
        s.length_offset_index = 0;
        return RS274NGC_OK;
    }
    if (g != 430) return NCE_BUG_CODE_NOT_G43_OR_G49;
    if (b.h_number == -1) return NCE_OFFSET_INDEX_MISSING;
    // An offset from a tool that does not exist would be a silent zero.
    if (!x.tools) return NCE_TOOL_NOT_FOUND;
    const auto t = x.tools->GetToolByIndex(b.h_number);
    if (t->ID == -1) return NCE_TOOL_NOT_FOUND;
    apply_length_offset(x, t->Offsets.Z, t->Offsets.X);
    s.length_offset_index = b.h_number;
    return RS274NGC_OK;
}

int convert_setup_tool_offsets(TExec& x, const blockStruct& b) {
    if (!x.tools) return NCE_TOOL_NOT_FOUND;
    const TBaseToolLibrary::TLock lock = x.tools->Lock();
    auto t = toolForSetup(x, b);
    if (!t) return NCE_TOOL_NOT_FOUND;
    set_tool_axes(x, b, t->Offsets);
    const int n = truncWord(b.p_number);
    // Without a Q word the stack defaults to the tool number: P5 alone gives Stack 5.
    t->Stack = b.q_number != -1.0 ? truncWord(b.q_number) : n;
    // Without an H word Spindle is 0, which change_tool_in_spindle treats as no spindle of the
    // tool's own.
    t->Spindle = b.h_number != -1 ? truncWord(b.h_number) : 0;
    t->Used = 1;
    return RS274NGC_OK;
}

int convert_setup_tool_location(TExec& x, const blockStruct& b) {
    if (!x.tools) return NCE_TOOL_NOT_FOUND;
    const TBaseToolLibrary::TLock lock = x.tools->Lock();
    auto t = toolForSetup(x, b);
    if (!t) return NCE_TOOL_NOT_FOUND;
    set_tool_axes(x, b, t->Location);
    return RS274NGC_OK;
}

int convert_setup_tool_description(TExec& x, const blockStruct& b) {
    if (!x.tools) return NCE_TOOL_NOT_FOUND;
    const TBaseToolLibrary::TLock lock = x.tools->Lock();
    auto t = toolForSetup(x, b);
    if (!t) return NCE_TOOL_NOT_FOUND;
    // Only diameter and length are scaled; angles, feedrate and the integer fields are stored as
    // written, and absent words give diameter 1, style 1, feedrate 1 and 0 elsewhere.
    const double f = lengthFactor(x.s);
    t->Description.Diameter = b.d_number != -1.0 ? b.d_number * f : 1.0;
    t->Description.FrontAngle = b.i_flag ? b.i_number : 0;
    t->Description.BackAngle = b.j_flag ? b.j_number : 0;
    t->Description.Length = b.k_flag ? b.k_number * f : 0;
    t->Description.Style = b.q_number != -1.0 ? truncWord(b.q_number) : 1;
    t->Feedrate = b.r_flag ? b.r_number : 1.0;
    t->Extra = b.h_number != -1 ? truncWord(b.h_number) : 0;
    t->SpindleSpeed = b.s_number != -1.0 ? truncWord(b.s_number) : 0;
    return RS274NGC_OK;
}

int convert_tool_list(TExec& x, int numTools, int numSpindles) {
    // Checked before the library, so a count outside 1..100000 fails even without one.
    if (numTools <= 0) return NCE_NEGATIVE_TOOL_ID_USED;
    if (numTools > 100000) return NCE_TOOL_MAX_TOO_LARGE;
    if (!x.tools) return RS274NGC_OK;
    const TBaseToolLibrary::TLock lock = x.tools->Lock();
    x.tools->SetMaxSpindles(numSpindles);
    x.nml.SET_NUM_SPINDLES(numSpindles, x.id);
    x.tools->SetMaxToolsValue(numTools);
    x.tools->Clear();
    for (int i = 0; i < numTools; ++i)
        x.tools->AddBlankTool();
    return RS274NGC_OK;
}

int convert_spindle_definition(TExec& x, const blockStruct& b) {
    if (!x.tools) return RS274NGC_OK;
    // The P word is rounded, unlike the truncated tool numbers of the setup blocks: P2.6 selects
    // spindle 3.
    TSpindle* sp = x.tools->Spindle(roundWord(b.p_number));
    if (!sp) return RS274NGC_OK;
    {
        const TBaseToolLibrary::TLock lock = x.tools->Lock();
        sp->MinRPM = roundWord(b.d_number);
        sp->MaxRPM = b.l_number;
        sp->MinPWM = roundWord(b.q_number);
        sp->MaxPWM = b.r_flag ? roundWord(b.r_number) : -1;
        sp->Frequency = b.h_number;
    }
    select_spindle(x, *sp);
    return RS274NGC_OK;
}

} // namespace diz
