/*
 * Runs G-code one line at a time on top of a motion layer (fNML) and a tool library, neither of
 * them owned here. A line is read into one of two buffer sets in the setup: the primary set for
 * host lines, the secondary set for script and subroutine-body lines. It is then parsed, checked
 * and executed into layer commands, and the active G, M and settings status is copied to the layer
 * under its operation lock. ReadAndExecute also records subroutine bodies while a definition is
 * open, and replays them when a call is made. Errors go to the layer with the line number from the
 * caller's identifier, and fID carries that identifier into every command.
 */
#include "diz/interp/gcode_interpreter.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "diz/core/result_codes.h"
#include "diz/interp/interp_error_texts.h"
#include "diz/interp/interp_internal.h"

namespace diz {

namespace {

// Millimetres to inches (1/25.4), used to bring the layer's millimetre position into inch units.
constexpr double kInchPerMM = 0.039370078740157477;

// Keeps the busy count raised for the lifetime of one entry point, also when
// an exception leaves it.
class TBusyScope {
public:
    // The count is raised in the constructor and lowered in the destructor. Nested entry points,
    // such as a subroutine replay calling ReadAndExecuteSecondary, raise it more than once, so
    // IsBusy stays true until the outermost one returns.
    explicit TBusyScope(TGCodeInterpreterNew& i) : fInterp(i) { fInterp.EnterBusy(); }
    ~TBusyScope() { fInterp.LeaveBusy(); }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    TGCodeInterpreterNew& fInterp;
};

// Puts an identifier back when the scope ends.
class TIdScope {
public:
    // fSaved copies the identifier at construction and the destructor assigns it back through the
    // reference, so the referenced TNMLid must outlive the scope.
    explicit TIdScope(TNMLid& id) : fId(id), fSaved(id) {}
    ~TIdScope() { fId = fSaved; }
    TIdScope(const TIdScope&) = delete;
    TIdScope& operator=(const TIdScope&) = delete;

private:
    TNMLid& fId;
    TNMLid fSaved;
};

} // namespace

// fSetupStore owns the setup and _setup points into it. The reader is built only after _setup is
// set, because it is constructed from that setup. fSubs starts with kSubSlots empty slots.
TGCodeInterpreterNew::TGCodeInterpreterNew()
    : fSetupStore(std::make_unique<TInterpSetup>()), fSubs(kSubSlots) {
    _setup = fSetupStore.get();
    fReader = std::make_unique<TInterpReader>(*_setup);
    // Fills _required_parameters with 74 numbers. These are three runs of six (#5161..#5166,
    // #5181..#5186, #5211..#5216), then #5220, then nine runs of six starting at #5221, #5241 and
    // so on up to #5381 (54 numbers), then #7999. Since 6+6+6+1+54+1 is exactly the array size,
    // any added range overruns it.
    int k = 0;
    auto add = [&](int from, int to) {
        for (int n = from; n <= to; ++n)
            _required_parameters[k++] = n;
    };
    add(5161, 5166);
    add(5181, 5186);
    add(5211, 5216);
    add(5220, 5220);
    for (int base = 5221; base <= 5381; base += 20)
        add(base, base + 5);
    add(7999, 7999);
}

TGCodeInterpreterNew::~TGCodeInterpreterNew() = default;

std::vector<TSubroutineSlot>& TGCodeInterpreterNew::Subs() {
    return fSubs;
}

// Returns the setup to its start state and publishes status with no block, so the block-dependent
// entries become -1. Position and units are then pulled from the layer through Sync before the
// reader is reset. Always returns 0.
int TGCodeInterpreterNew::rs274ngc_init() {
    TInterpSetup& s = *_setup;
    s.reset(); // parameters, names (total_user_pars back to 8000) and pending assignments
    // Holds the active origin system number, kept in step with origin_index just as convert_stop
    // does.
    s.parameters[5220].Value = 1.0;
    s.plane = 1;
    s.SuspendOffsets = false;
    s.origin_index = 1;
    s.cutter_comp_side = 0;
    s.distance_mode = MODE_ABSOLUTE;
    s.feed_mode = 0;
    s.feed_override = 1;
    s.line_length1 = s.line_length2 = 0;
    s.linetext1[0] = s.linetext2[0] = 0;
    s.motion_mode = 0;
    s.a_linear = s.b_linear = s.c_linear = false;
    s.program_x = s.program_y = kEmptyPoint;
    s.sequence_number = 0;
    s.speed_feed_mode = 2;
    s.speed_override = 1;
    s.current_sub = 0;
    s.defining_sub = 0;
    s.test_value = 0;
    s.sub_repeat = 0;
    s.skipping_o = 0;
    s.open_do = 0;
    s.call_level = 0;
    write_g_codes(nullptr);
    write_m_codes(nullptr);
    write_settings();
    Sync();
    fReader->Init();
    return 0;
}

// The position is converted using the previous length_units, because length_units is refreshed
// from the layer only after the conversion.
void TGCodeInterpreterNew::Sync() {
    rs274ngc_Sync_Coords_From_HWare();
    TInterpSetup& s = *_setup;
    s.sequence_number = 0;
    s.current_sub = 0;
    s.defining_sub = 0;
    s.test_value = 0;
    s.sub_repeat = 0;
    if (fNML) s.length_units = fNML->GET_EXTERNAL_LENGTH_UNIT_TYPE();
}

void TGCodeInterpreterNew::rs274ngc_Sync_Coords_From_HWare() {
    if (!fNML) return;
    TInterpSetup& s = *_setup;
    TNMLPos pos;
    // The layer reports millimetres for all nine axes. In inch mode (length_units 1, published as
    // G20) every linear axis is scaled by kInchPerMM, while A, B and C are scaled only when
    // flagged linear; 25.4 mm on X becomes 1.0.
    fNML->GET_EXTERNAL_POSITION_MM(pos, fID);
    for (int i = 0; i < 9; ++i)
        s.current[i] = pos[i];
    if (s.length_units == 1) {
        const bool linear[9] = {true, true, true, s.a_linear, s.b_linear, s.c_linear, true, true, true};
        for (int i = 0; i < 9; ++i)
            if (linear[i]) s.current[i] *= kInchPerMM;
    }
}

void TGCodeInterpreterNew::rs274ngc_Set_Coordinates(double x, double y, double z, double a, double b,
                                                    double c, double u, double v, double w, int axisFlags) {
    // The layer receives all nine values together with the mask. Only axes whose bit is set are
    // copied into current, so flags 5 (bits 0 and 2) update X and Z only.
    if (fNML) fNML->SET_AXIS_POSITION(x, y, z, a, b, c, u, v, w, static_cast<uint16_t>(axisFlags), fID);
    const double values[9] = {x, y, z, a, b, c, u, v, w};
    for (int i = 0; i < 9; ++i)
        if (axisFlags & (1 << i)) _setup->current[i] = values[i];
}

void TGCodeInterpreterNew::rs274ngc_set_parameter(int parNum, double value) {
    // Numbers outside 0..7999 are ignored without an error.
    if (parNum >= 0 && parNum <= 7999) _setup->parameters[parNum].Value = value;
}

void TGCodeInterpreterNew::get_parameter(int parNum, double& value) const {
    // Out-of-range numbers read as 0.
    value = (parNum >= 0 && parNum <= 7999) ? _setup->parameters[parNum].Value : 0;
}

void TGCodeInterpreterNew::get_user_parameter(const std::u16string& name, double& value) const {
    // Scans the named slots from kNamedParameterBase up to total_user_pars, capped at
    // kLastParameterSlot. The first slot with the name wins. An unknown name yields 0, which
    // callers cannot tell apart from a stored 0.
    const int last = std::min(_setup->total_user_pars, kLastParameterSlot);
    for (int slot = kNamedParameterBase; slot <= last; ++slot)
        if (_setup->parameters[slot].ID == name) {
            value = _setup->parameters[slot].Value;
            return;
        }
    value = 0;
}

std::u16string TGCodeInterpreterNew::LastError(int errorCode) {
    return std::u16string(interp_error_text(errorCode));
}

int TGCodeInterpreterNew::InterruptResult() {
    // E-stop is tested first, so it wins when both are set. Either code is noted so that
    // declare_error prints the interface's text for it.
    if (IsInEStop()) return NoteInterfaceResult(10);
    if (fStop.load()) return NoteInterfaceResult(4);
    return 0;
}

int TGCodeInterpreterNew::NoteInterfaceResult(int code) {
    fInterfaceResult = code;
    return code;
}

void TGCodeInterpreterNew::declare_error(bool readForm, int code, int lineNumber) {
    if (!fNML) return;
    std::string text = readForm ? "Interp Read Error: " : "Interp Execution Error: ";
    // The interface text is used only for an execution error whose code equals the last noted
    // interface result. Read errors and all other codes take the interpreter's own text, giving
    // for example "Interp Execution Error: <text> at Line No: 12".
    const char* interfaceText = !readForm && code == fInterfaceResult ? ResultCodeText(code) : nullptr;
    if (interfaceText)
        text += interfaceText;
    else
        text += to_utf8(interp_error_text(code));
    text += " at Line No: ";
    text += std::to_string(lineNumber);
    fNML->DeclareGCodeError(text);
}

// ---- reading ----

int TGCodeInterpreterNew::parse_line(const char16_t* line, blockStruct& block) {
    TInterpSetup& s = *_setup;
    // Cleared before reading, so words from the previous line in this buffer cannot leak into the
    // new block.
    clear_block(block);
    const int r = fReader->read_items(block, std::u16string_view(line), s);
    // Recorded even when reading fails, so ReadAndExecute can still leave call state after a
    // broken O-word line.
    fLineHadOWord = block.o_number != 0;
    if (r != 0) return r;
    // Inside a skipped O-block the line is neither enhanced nor checked.
    if (s.skipping_o != 0) return 0;
    CHP(enhance_block(block, s));
    return check_items(block, s, fToolLibrary);
}

int TGCodeInterpreterNew::rs274ngc_read(const char16_t* command, bool secondary) {
    fLineHadOWord = false;
    if (command == nullptr) return NCE_FILE_NOT_OPEN;
    TInterpSetup& s = *_setup;
    TLineBuffer& text = secondary ? s.blocktext2 : s.blocktext1;
    TLineBuffer& raw = secondary ? s.linetext2 : s.linetext1;
    int& length = secondary ? s.line_length2 : s.line_length1;
    blockStruct& block = secondary ? s.block2 : s.block1;
    // A block-delete result still goes on to parsing. The read result, which may be the
    // block-delete code, is returned unless parsing a non-empty line failed.
    const int r = fReader->read_text(command, text, raw, length);
    if (r != 0 && r != RS274NGC_BLOCK_DELETE) return r;
    // Numbers are read without the locale, so there is no separator to switch.
    const int p = parse_line(text.data(), block);
    // A parse error counts only for a non-empty line.
    if (length != 0 && p != 0) return p;
    return r;
}

// ---- executing ----

int TGCodeInterpreterNew::execute_line(blockStruct& block, int lineLength) {
    TInterpSetup& s = *_setup;
    // Pending assignments from the previous line are applied first, even for an empty line. An
    // empty line then returns without executing or writing status.
    s.apply_pending();
    if (lineLength == 0) return RS274NGC_OK;
    TExec x{*this, s, *fNML, fID, fToolLibrary, fSubs};
    // Any command of the block that the layer below refused fails the block,
    // also one whose caller here does not look at the result.
    const uint64_t refusals = fNML->RefusalCount();
    int r = execute_block(x, block);
    // A changed count turns an OK or EXIT result into the layer's last refusal, noted so
    // declare_error uses the interface text. An error the block already returned is kept as it is.
    if (fNML->RefusalCount() != refusals && (r == RS274NGC_OK || r == RS274NGC_EXIT))
        r = NoteInterfaceResult(fNML->LastRefusal());
    // Status is published after every executed block, including one that failed part way.
    write_g_codes(&block);
    write_m_codes(&block);
    write_settings();
    return r;
}

int TGCodeInterpreterNew::rs274ngc_execute() {
    TInterpSetup& s = *_setup;
    if (!fNML) return NCE_FILE_NOT_OPEN;
    // O-word lines go to the O-line executor and skip the status writes. While an O-block is being
    // skipped, other lines do nothing.
    if (s.block1.o_number != 0) {
        TExec x{*this, s, *fNML, fID, fToolLibrary, fSubs};
        return execute_o_line(x, s.block1);
    }
    if (s.skipping_o != 0) return RS274NGC_OK;
    return execute_line(s.block1, s.line_length1);
}

int TGCodeInterpreterNew::rs274ngc_execute_command() {
    if (!fNML) return NCE_FILE_NOT_OPEN;
    // The secondary path has no O-word handling; every line goes straight to execute_line.
    return execute_line(_setup->block2, _setup->line_length2);
}

void TGCodeInterpreterNew::reset_call_state(bool restoreCallerParameters) {
    TInterpSetup& s = *_setup;
    // #1..#31 and the sequence number come back from sub_context[0], the outermost call level's
    // saved copy, and only while a call is active.
    if (restoreCallerParameters && s.call_level > 0) {
        const TSubContext& c = s.sub_context[0];
        for (int i = 0; i < 31; ++i)
            s.parameters[1 + i].Value = c.SavedParams[i];
        s.sequence_number = c.ReturnSequence;
    }
    s.call_level = 0;
    s.defining_sub = 0;
    s.skipping_o = 0;
}

int TGCodeInterpreterNew::ReadOnly(const char16_t* command, const TNMLid& id) {
    const int r = rs274ngc_read(command, false);
    fID = id;
    if (r != 0) {
        declare_error(true, r, id.GCid);
        return r;
    }
    return 0;
}

int TGCodeInterpreterNew::ReadAndExecute(const char16_t* command, const TNMLid& id) {
    TBusyScope busy(*this);
    TInterpSetup& s = *_setup;
    // Cleared for each host line, so an interface result noted for an earlier line cannot select
    // the interface text for this one.
    fInterfaceResult = 0;
    int r = rs274ngc_read(command, false);
    // Reading runs with the previous identifier; from here on, errors and commands carry this
    // line's identifier.
    fID = id;
    if (r != 0) {
        declare_error(true, r, id.GCid);
        // A read failure on an O-word line clears every definition, skip and call level without
        // restoring parameters.
        if (fLineHadOWord) reset_call_state(false);
        return r;
    }
    const bool oLine = s.block1.o_number != 0;
    // Noted before execution so the error path knows whether a call was in progress and must
    // restore the caller's #1..#31.
    const bool callLine = oLine && s.block1.o_type == O_call;
    r = rs274ngc_execute();
    if (r != 0 && r != RS274NGC_EXIT) {
        declare_error(false, r, id.GCid);
        if (oLine) reset_call_state(callLine);
    }

    // While a definition is open, each host line is appended verbatim after executing to the slot
    // of current_sub. The slot's vector is created on the first line.
    if (s.defining_sub > 0 && s.current_sub >= 0 && s.current_sub < kSubSlots) {
        TSubroutineSlot& slot = fSubs[s.current_sub];
        if (!slot.Lines) slot.Lines = std::make_unique<std::vector<std::u16string>>();
        slot.Lines->emplace_back(s.blocktext1.data());
    }

    // A line that left call_level above zero is a call. The slot whose Number matches this line's
    // O number and that has recorded lines is replayed; finding none is an error that also resets
    // call state.
    if (s.call_level > 0) {
        const int number = s.block1.o_number;
        TSubroutineSlot* slot = nullptr;
        for (auto& candidate : fSubs)
            if (candidate.Number == number && candidate.Lines) {
                slot = &candidate;
                break;
            }
        if (!slot) {
            declare_error(false, NCE_SUB_RETURN_UNDEFINED, id.GCid);
            reset_call_state(callLine);
            return NCE_SUB_RETURN_UNDEFINED;
        }
        // Body lines run without O-word handling, so nothing records into
        // the slot table while they run.
        const std::vector<std::u16string>& lines = *slot->Lines;
        // The body runs sub_repeat times, so a count of 0 runs nothing. Each pass starts at index
        // 1, so the slot's first recorded line is never replayed. Each line goes through the
        // secondary buffers with this call line's identifier, and the first error, interrupt or
        // EXIT ends all passes.
        r = 0;
        // A large repeat count can run for hours: the operator's stop and
        // e-stop end it between lines.
        for (int n = 0; n < s.sub_repeat && r == 0; ++n)
            for (size_t i = 1; i < lines.size(); ++i) {
                if ((r = InterruptResult()) != 0) {
                    declare_error(false, r, id.GCid);
                    break;
                }
                r = ReadAndExecuteSecondary(lines[i].c_str(), id);
                if (r != 0) break;
            }
        // The call ends here whatever the outcome. On an error other than EXIT, definition and
        // skip state is cleared too, and an EXIT from an M2 or M30 in the body reaches the host as
        // success.
        s.call_level = 0;
        if (r != 0 && r != RS274NGC_EXIT) reset_call_state(false);
        return r == RS274NGC_EXIT ? 0 : r;
    }
    return r == RS274NGC_EXIT ? 0 : r;
}

int TGCodeInterpreterNew::RefuseLine(int code, const TNMLid& id) {
    // fID is taken first so the declared error and later commands carry this line's identifier.
    fID = id;
    declare_error(true, code, id.GCid);
    return code;
}

int TGCodeInterpreterNew::ReadAndExecuteSecondary(const char16_t* command, const TNMLid& id) {
    TBusyScope busy(*this);
    // Reads into the secondary buffers, so block1, the host line, stays intact while a body or
    // script runs.
    int r = rs274ngc_read(command, true);
    fID = id;
    if (r != 0) {
        declare_error(true, r, id.GCid);
        return r;
    }
    r = rs274ngc_execute_command();
    if (r != 0 && r != RS274NGC_EXIT) declare_error(false, r, id.GCid);
    return r;
}

// ---- scripts and tool table ----

int TGCodeInterpreterNew::rs274ngc_run_script(const TScript& script, int destBuffer) {
    // The line that runs the script goes on with its own identifier afterwards.
    const TIdScope keepId(fID);
    // Script lines share the caller's GCid and are told apart by a 1-based SubGCid, with
    // destBuffer carried in ComOptions. The first failing line ends the script. With destBuffer 2,
    // each line waits for motion to stop before the next one.
    const TNMLid caller = fID;
    for (size_t i = 0; i < script.size(); ++i) {
        if (IsInEStop()) return NoteInterfaceResult(10);
        TNMLid id;
        id.GCid = caller.GCid;
        id.SubGCid = static_cast<int>(i) + 1;
        id.ComOptions = destBuffer;
        const std::u16string line = from_utf8(script[i]);
        const int r = ReadAndExecuteSecondary(line.c_str(), id);
        if (r != 0) return r;
        if (destBuffer == 2 && fNML) fNML->WAIT_FOR_NO_MOTION(fID);
    }
    return 0;
}

int TGCodeInterpreterNew::check_script(const TScript& script) {
    // Its moves are only checked (options 0, dropped by the planner), so the
    // positions they reach must not become the interpreter's or the layer's.
    TInterpSetup& s = *_setup;
    // The position and program point are copied here and put back after the run whatever its
    // result. The layer's queued motion returns to the mark taken here.
    double current[9];
    std::copy(std::begin(s.current), std::end(s.current), current);
    const double programX = s.program_x, programY = s.program_y;
    const TNMLInterface::TMotionMark mark = fNML ? fNML->MarkMotion() : TNMLInterface::TMotionMark{};
    const int r = rs274ngc_run_script(script, 0);
    std::copy(std::begin(current), std::end(current), std::begin(s.current));
    s.program_x = programX;
    s.program_y = programY;
    if (fNML) fNML->RestoreMotion(mark);
    return r;
}

int TGCodeInterpreterNew::rs274ngc_read_script(const TScript& script) {
    const TIdScope keepId(fID);
    // Only reads, into the secondary buffers, so nothing is executed. Errors carry the 1-based
    // script line as the line number, and under e-stop 10 is returned directly.
    for (size_t i = 0; i < script.size(); ++i) {
        if (IsInEStop()) return 10;
        fID = TNMLid{};
        fID.GCid = static_cast<int>(i) + 1;
        fID.ComOptions = 0;
        const std::u16string line = from_utf8(script[i]);
        const int r = rs274ngc_read(line.c_str(), true);
        if (r != 0) {
            declare_error(true, r, static_cast<int>(i) + 1);
            return r;
        }
    }
    return 0;
}

int TGCodeInterpreterNew::rs274ngc_read_tool_table(const std::string& fileName) {
    // Returns 13 without a library. Tooling is read and its script checked before the spindles are
    // read and their scripts checked; the first nonzero result stops the rest.
    if (!fToolLibrary) return 13;
    int r = fToolLibrary->ReadTooling(fileName);
    if (r != 0) return r;
    if ((r = rs274ngc_verify_tool_table()) != 0) return r;
    if ((r = fToolLibrary->ReadSpindles(fileName)) != 0) return r;
    return rs274ngc_verify_spindle_table();
}

int TGCodeInterpreterNew::rs274ngc_verify_tool_table() {
    if (fToolLibrary && !fToolLibrary->ToolingScript.empty()) {
        const TScript script = fToolLibrary->ToolingScript;
        // Any failing check of the tooling script is reported as 13, whatever code the failing
        // line gave.
        if (check_script(script) != 0) return 13;
    }
    return 0;
}

int TGCodeInterpreterNew::rs274ngc_verify_spindle_table() {
    if (!fToolLibrary) return 0;
    // Spindle numbers run from 0 to MaxSpindles inclusive, and missing ones are skipped. Both
    // scripts of each present spindle must pass check_script, or 13 is returned.
    for (int n = 0; n <= fToolLibrary->MaxSpindles(); ++n) {
        TSpindle* sp = fToolLibrary->Spindle(n);
        if (!sp) continue;
        const TScript pickup = sp->PickupScript, place = sp->PlaceScript;
        if (check_script(pickup) != 0) return 13;
        if (check_script(place) != 0) return 13;
    }
    return 0;
}

int TGCodeInterpreterNew::rs274ngc_SetMaxTooling(int numTools, int numSpindles) {
    if (fNML) {
        TExec x{*this, *_setup, *fNML, fID, fToolLibrary, fSubs};
        // Spindle counts outside 1..9 become 1, so 0 or 12 both give one spindle. Sync runs even
        // without a layer.
        convert_tool_list(x, numTools, numSpindles >= 1 && numSpindles <= 9 ? numSpindles : 1);
    }
    Sync();
    return 0;
}

std::shared_ptr<TTool> TGCodeInterpreterNew::rs274ngc_GetTool(int num) {
    // Without a library, a default-constructed tool is returned instead of null.
    if (!fToolLibrary) return std::make_shared<TTool>();
    return fToolLibrary->GetToolByIndex(num);
}

int TGCodeInterpreterNew::rs274ngc_change_tool(int slot, const TNMLid& id) {
    TBusyScope busy(*this);
    fID = id;
    if (!fNML) return 0;
    // The slot reaches the change through selected_tool_slot; change_tool_in_spindle takes only
    // the TExec.
    _setup->selected_tool_slot = slot;
    TExec x{*this, *_setup, *fNML, fID, fToolLibrary, fSubs};
    return change_tool_in_spindle(x);
}

int TGCodeInterpreterNew::rs274ngc_declare_tool(int slot, const TNMLid& id) {
    // Unlike rs274ngc_change_tool, no busy scope is held here.
    fID = id;
    if (!fNML) return 0;
    _setup->selected_tool_slot = slot;
    TExec x{*this, *_setup, *fNML, fID, fToolLibrary, fSubs};
    return declare_tool_in_spindle(x);
}

int TGCodeInterpreterNew::rs274ngc_change_spindle(int spindle, const TNMLid& id) {
    TBusyScope busy(*this);
    fID = id;
    if (!fNML) return 0;
    TExec x{*this, *_setup, *fNML, fID, fToolLibrary, fSubs};
    return select_spindle_by_number(x, spindle);
}

// ---- status ----

void TGCodeInterpreterNew::write_g_codes(const blockStruct* block) {
    const TInterpSetup& s = *_setup;
    // G codes are published as ten times their number. Plane 1, 3 and any other give 170, 180 and
    // 190, matching convert_set_plane. origin_index 1..6 gives 540..590, and 7 gives 584+7 = 591.
    // Without a block (from rs274ngc_init), entry 2 is -1.
    int* g = ActiveGcodes;
    g[0] = s.sequence_number;
    g[1] = s.motion_mode;
    g[2] = block ? block->g_modes[0] : -1;
    g[3] = s.plane == 1 ? 170 : s.plane == 3 ? 180 : 190;
    g[4] = s.cutter_comp_side == 0 ? 400 : s.cutter_comp_side == 2 ? 410 : 420;
    g[5] = s.length_units == 1 ? 200 : 210;
    g[6] = s.distance_mode == MODE_ABSOLUTE ? 900 : 910;
    g[7] = s.feed_mode == 1 ? 930 : 940;
    g[8] = s.origin_index <= 6 ? 530 + 10 * s.origin_index : 584 + s.origin_index;
    g[9] = s.length_offset_index != 0 ? 430 : 490;
    g[10] = s.retract_mode == OLD_Z ? 980 : 990;
    g[11] = s.control_mode == 3 ? 640 : s.control_mode == 2 ? 610 : 611;
    if (fNML) {
        // The status exports read these from other threads.
        const TNMLInterface::TOperationLock lock = fNML->LockOperation();
        for (int i = 0; i < 12; ++i)
            fNML->Status().fActiveGs.ActiveGcodes[i] = g[i];
    }
}

void TGCodeInterpreterNew::write_m_codes(const blockStruct* block) {
    const TInterpSetup& s = *_setup;
    int* m = ActiveMcodes;
    m[0] = s.sequence_number;
    m[1] = block ? block->m_modes[4] : -1;
    // Spindle state 1, 2 and any other map to M5, M3 and M4, the values convert_m stores. For
    // coolant, mist gives 7 in entry 4, flood alone gives -1 there and neither gives 9; entry 5 is
    // 8 only with flood, so mist and flood together publish 7 and 8.
    m[2] = s.spindle_turning == 1 ? 5 : s.spindle_turning == 2 ? 3 : 4;
    m[3] = block ? block->m_modes[6] : -1;
    m[4] = s.mist == 1 ? 7 : s.flood == 1 ? -1 : 9;
    m[5] = s.flood == 1 ? 8 : -1;
    m[6] = s.feed_override == 1 ? 48 : 49;
    if (fNML) {
        const TNMLInterface::TOperationLock lock = fNML->LockOperation();
        for (int i = 0; i < 7; ++i)
            fNML->Status().fActiveMs.ActiveMcodes[i] = m[i];
    }
}

void TGCodeInterpreterNew::write_settings() {
    const TInterpSetup& s = *_setup;
    // Only three of the four ActiveSettings entries are written. The layer copy is taken under the
    // same operation lock as the G and M status.
    ActiveSettings[0] = s.sequence_number;
    ActiveSettings[1] = s.feed_rate;
    ActiveSettings[2] = s.speed;
    if (fNML) {
        const TNMLInterface::TOperationLock lock = fNML->LockOperation();
        for (int i = 0; i < 3; ++i)
            fNML->Status().fActiveSettings.ActiveSettings[i] = ActiveSettings[i];
    }
}

} // namespace diz
