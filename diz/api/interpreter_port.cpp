/*
 * Adapts the G-code interpreter and the tool library to the system's port interfaces and turns
 * internal tool objects into exported TCNCTool records. Reads of tools take the library lock, so
 * they do not interleave with a tool change running on the worker thread.
 */
#include "diz/api/interpreter_port.h"

namespace diz {

// Several fields are renamed on the way: FrontAngle becomes TipGeometry, Style becomes ToolType
// and SpindleSpeed becomes DefRPM; fields not set here stay zero.
TCNCTool ToolRecord(const TTool& t) {
    TCNCTool r{};
    r.ID = t.ID;
    r.Used = t.Used;
    r.Length = t.Description.Length;
    r.Diameter = t.Description.Diameter;
    r.TipGeometry = t.Description.FrontAngle;
    r.ToolType = t.Description.Style;
    r.XOffset = t.Offsets.X;
    r.YOffset = t.Offsets.Y;
    r.ZOffset = t.Offsets.Z;
    r.LocationX = t.Location.X;
    r.LocationY = t.Location.Y;
    r.LocationZ = t.Location.Z;
    r.DefFeedrate = t.Feedrate;
    r.DefSpindle = t.Spindle;
    r.DefRPM = t.SpindleSpeed;
    r.Additional = t.Extra;
    return r;
}

TInterpreterEnginePort::TInterpreterEnginePort(TNMLInterface* nml, TBaseToolLibrary* tools) {
    fEngine.SetNML(nml);
    fEngine.SetToolLibrary(tools);
}

int TInterpreterEnginePort::rs274ngc_Set_Coordinates(int axisFlags, const TNMLPos& p) {
    // The engine takes the axis flags last; this port always returns 0.
    fEngine.rs274ngc_Set_Coordinates(p.x, p.y, p.z, p.a, p.b, p.c, p.u, p.v, p.w, axisFlags);
    return 0;
}

TCNCTool TInterpreterEnginePort::rs274ngc_GetTool(int num) {
    // A tool change on the worker may be writing the tool.
    const auto lock = fEngine.ToolLibrary() ? fEngine.ToolLibrary()->Lock() : TBaseToolLibrary::TLock();
    return ToolRecord(*fEngine.rs274ngc_GetTool(num));
}

TCNCTool TToolLibraryEnginePort::ToolInSlot(int slot) const {
    const TToolLock lock = fLibrary.Lock();
    auto tool = fLibrary.GetToolBySlot(slot);
    if (!tool) {
        TCNCTool t{};
        // An empty slot is reported as a zeroed record with ID -1.
        t.ID = -1;
        return t;
    }
    return ToolRecord(*tool);
}

TSpindleLimits TToolLibraryEnginePort::CurrentSpindleLimits() const {
    const TToolLock lock = fLibrary.Lock();
    TSpindleLimits l;
    // Without a current spindle, all four limits stay 0.
    if (const TSpindle* s = fLibrary.Spindle(fLibrary.CurSpindle())) {
        l.MinRPM = s->MinRPM;
        l.MaxRPM = s->MaxRPM;
        l.MinPWM = s->MinPWM;
        l.MaxPWM = s->MaxPWM;
    }
    return l;
}

} // namespace diz
