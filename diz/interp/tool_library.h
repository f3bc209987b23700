// Tool table, spindles and tool-change scripts of the machine.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace diz {

struct TToolXYZABCUVW {
    double X = 0, Y = 0, Z = 0, A = 0, B = 0, C = 0, U = 0, V = 0, W = 0;
    double& axis(int i) { return (&X)[i]; }
    double axis(int i) const { return (&X)[i]; }
};

struct TToolDescription {
    double Diameter = 1.0;
    double Length = 1.0;
    double FrontAngle = 1.0;
    double BackAngle = 1.0;
    int Style = 1;
};

struct TTool {
    int ID = -1;
    int Stack = 0;
    int Spindle = 0;
    TToolXYZABCUVW Offsets;
    TToolXYZABCUVW Location;
    TToolDescription Description;
    int Used = 0;
    int SpindleSpeed = 0;
    double Feedrate = 1.0;
    int Extra = 0;
    std::string Comment = "New tool";
    std::string OffsetString;
    std::string DescriptionString;

    TTool() {
        // A fresh tool has no angles; the description object's own defaults are overridden here.
        Description.FrontAngle = 0;
        Description.BackAngle = 0;
    }
};

using TScript = std::vector<std::string>;

struct TSpindle {
    int CurTool = 0;
    int SpindleNum = 0;
    int MinRPM = 99;
    int MaxRPM = 9999;
    int MinPWM = 9;
    int MaxPWM = 99;
    int Frequency = 999;
    TScript PickupScript;
    TScript PlaceScript;
};

class TBaseToolLibrary {
public:
    TBaseToolLibrary();
    virtual ~TBaseToolLibrary() = default;

    // The interpreter changes tools and spindles on whatever thread runs it;
    // readers on other threads hold this while they read. The operations that
    // change the library take it themselves; code that writes through a tool
    // or spindle pointer takes it around the writes.
    using TLock = std::unique_lock<std::recursive_mutex>;
    TLock Lock() const { return TLock(fLock); }

    void SetMaxSpindles(int value);
    int MaxSpindles() const { return fMaxSpindles; }
    int MaxTools() const { return fMaxTools; }
    void SetMaxToolsValue(int value) { fMaxTools = value; }
    int CurSpindle() const { return fCurSpindle; }
    void SetCurSpindle(int value) {
        const TLock lock = Lock();
        fCurSpindle = value;
    }
    int GetToolCount() const { return static_cast<int>(fTools.size()); }

    // Spindle by number; nullptr outside the spindle array.
    TSpindle* Spindle(int number);

    std::shared_ptr<TTool> GetToolBySlot(int slot) const;
    std::shared_ptr<TTool> GetToolByIndex(int toolID) const;
    std::shared_ptr<TTool> GetNewTool(int toolID);
    void AddBlankTool();
    void RemoveTool(int position);
    void Clear();

    virtual int ReadTooling(const std::string& fileName);
    virtual int ReadSpindles(const std::string& fileName);
    virtual int SaveToFile(const std::string& fileName);
    static int ReadScriptSection(TScript& list, const std::string& fileName, const std::string& section);

    TScript ToolingScript;

private:
    mutable std::recursive_mutex fLock;
    int fCurSpindle = 1;
    int fMaxTools = 10;
    int fMaxSpindles = 0;
    std::vector<std::shared_ptr<TTool>> fTools;
    std::vector<TSpindle> fSpindles;
};

} // namespace diz
