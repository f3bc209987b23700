// RS-274 executor: reads one line at a time and turns it into canonical calls.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "diz/core/nml_interface.h"
#include "diz/core/nml_types.h"
#include "diz/interp/interp_reader.h"
#include "diz/interp/interp_setup.h"
#include "diz/interp/tool_library.h"

namespace diz {

struct TSubroutineSlot {
    int Number = 0;
    std::unique_ptr<std::vector<std::u16string>> Lines;
};

class TGCodeInterpreterNew {
public:
    TGCodeInterpreterNew();
    ~TGCodeInterpreterNew();
    TGCodeInterpreterNew(const TGCodeInterpreterNew&) = delete;
    TGCodeInterpreterNew& operator=(const TGCodeInterpreterNew&) = delete;

    // Wiring; neither is owned here.
    void SetNML(TNMLInterface* nml) { fNML = nml; }
    TNMLInterface* NML() const { return fNML; }
    void SetToolLibrary(TBaseToolLibrary* lib) { fToolLibrary = lib; }
    TBaseToolLibrary* ToolLibrary() const { return fToolLibrary; }

    int rs274ngc_init();
    int ReadOnly(const char16_t* command, const TNMLid& id);
    int ReadAndExecute(const char16_t* command, const TNMLid& id);
    int ReadAndExecuteSecondary(const char16_t* command, const TNMLid& id);
    // A line the caller could not hand over whole (it holds a NUL): declared
    // like a line that failed to read with code, which is returned.
    int RefuseLine(int code, const TNMLid& id);
    int rs274ngc_run_script(const TScript& script, int destBuffer);
    int rs274ngc_read_script(const TScript& script);
    int rs274ngc_read_tool_table(const std::string& fileName);
    int rs274ngc_verify_tool_table();
    int rs274ngc_verify_spindle_table();
    int rs274ngc_SetMaxTooling(int numTools, int numSpindles);
    std::shared_ptr<TTool> rs274ngc_GetTool(int num);
    int rs274ngc_change_tool(int slot, const TNMLid& id);
    int rs274ngc_declare_tool(int slot, const TNMLid& id);
    int rs274ngc_change_spindle(int spindle, const TNMLid& id);
    void rs274ngc_Set_Coordinates(double x, double y, double z, double a, double b, double c, double u,
                                  double v, double w, int axisFlags);
    void Sync();
    void rs274ngc_Sync_Coords_From_HWare();
    void rs274ngc_set_parameter(int parNum, double value);
    void get_parameter(int parNum, double& value) const;
    void get_user_parameter(const std::u16string& name, double& value) const;
    static std::u16string LastError(int errorCode);

    // Busy while any entry point runs (nesting counted); a worker about to
    // start holds it too, so no caller sees a gap.
    bool IsBusy() const { return fBusy.load() > 0; }
    void EnterBusy() { fBusy.fetch_add(1); }
    void LeaveBusy() { fBusy.fetch_sub(1); }
    bool IsInEStop() const { return fAbort.load(); }
    void SetInEStop(bool value) { fAbort.store(value); }
    // The operator's stop: ends the repeats and replays of the block running
    // now. A new block from the host clears it.
    void RequestStop() { fStop.store(true); }
    void ClearStop() { fStop.store(false); }
    // Checked between the steps of long work: 10 ("EStop is Latched") under
    // e-stop, 4 ("Machine is Not In Position") after a stop, else 0.
    int InterruptResult();
    // Marks code as an interface result (a refused command, an e-stop), whose
    // error text is the interface's text, and returns it.
    int NoteInterfaceResult(int code);

    TInterpSetup& Setup() { return *_setup; }
    const TInterpSetup& Setup() const { return *_setup; }
    const TNMLid& ID() const { return fID; }

    // Status written after every executed block.
    int ActiveGcodes[12] = {};
    int ActiveMcodes[7] = {};
    double ActiveSettings[4] = {};

    static constexpr int kSubSlots = 1001;
    std::vector<TSubroutineSlot>& Subs();

private:
    int rs274ngc_read(const char16_t* command, bool secondary);
    // Runs a script with options 0 and puts the positions back afterwards.
    int check_script(const TScript& script);
    int parse_line(const char16_t* line, blockStruct& block);
    int rs274ngc_execute();
    int rs274ngc_execute_command();
    int execute_line(blockStruct& block, int lineLength);
    void declare_error(bool readForm, int code, int lineNumber);
    void write_g_codes(const blockStruct* block);
    void write_m_codes(const blockStruct* block);
    void write_settings();
    // Leaves every call level, definition and skip after a failed O-word line.
    void reset_call_state(bool restoreCallerParameters);

    std::unique_ptr<TInterpSetup> fSetupStore;
    TInterpSetup* _setup = nullptr;
    bool fLineHadOWord = false;
    int _required_parameters[74] = {};
    std::unique_ptr<TInterpReader> fReader;
    std::atomic<bool> fAbort{false};
    std::atomic<bool> fStop{false};
    int fInterfaceResult = 0;
    std::atomic<int> fBusy{0};
    TNMLid fID;
    std::vector<TSubroutineSlot> fSubs;
    TNMLInterface* fNML = nullptr;
    TBaseToolLibrary* fToolLibrary = nullptr;
};

} // namespace diz
