/*
 * Holds the machine's tool table and spindle array, and loads tool-change scripts from named
 * sections of a text file. Tools are shared pointers in a vector, and a tool's position in it is
 * its slot. Lookups by ID scan that vector, and a miss returns a fresh tool that is not stored.
 * Most members that change the tables take the recursive lock, so they can call one another while
 * holding it.
 */
#include "diz/interp/tool_library.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace diz {

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isSectionLine(const std::string& line) {
    // A header is a line of at least three characters that starts with '['; a line starting with
    // '[#' is kept as script text.
    return line.size() >= 3 && line[0] == '[' && line[1] != '#';
}

} // namespace

TBaseToolLibrary::TBaseToolLibrary() {
    for (int i = 1; i <= 10; ++i) {
        auto t = std::make_shared<TTool>();
        t->ID = i;
        t->Description.Length = 1.0;
        t->Description.Diameter = 0.5;
        t->Description.Style = 0;
        t->Description.FrontAngle = 0;
        t->Extra = 0;
        t->Comment = "Tool " + std::to_string(i);
        fTools.push_back(t);
    }
    SetMaxSpindles(1);
}

void TBaseToolLibrary::SetMaxSpindles(int value) {
    const TLock lock = Lock();
    if (value < 0) value = 0;
    fMaxSpindles = value;
    // There are value + 1 entries so that a spindle's number is its index; ReadSpindles fills only
    // entries 1 to value. For value 2, entries 0, 1 and 2 exist.
    fSpindles.assign(static_cast<size_t>(value) + 1, TSpindle{});
    for (int i = 0; i <= value; ++i)
        fSpindles[i].SpindleNum = i;
    fCurSpindle = 1;
}

TSpindle* TBaseToolLibrary::Spindle(int number) {
    if (number < 0 || number >= static_cast<int>(fSpindles.size())) return nullptr;
    return &fSpindles[number];
}

std::shared_ptr<TTool> TBaseToolLibrary::GetToolBySlot(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(fTools.size())) return nullptr;
    return fTools[slot];
}

std::shared_ptr<TTool> TBaseToolLibrary::GetToolByIndex(int toolID) const {
    // The scan starts at slot 1, so slot 0, which Clear fills with the reset tool, never matches.
    // A miss returns a new unstored tool, which gets ID 0 and the reset comment only when ID 0 was
    // asked for.
    for (size_t i = 1; i < fTools.size(); ++i)
        if (fTools[i]->ID == toolID) return fTools[i];
    auto t = std::make_shared<TTool>();
    if (toolID == 0) {
        t->ID = 0;
        t->Stack = 0;
        t->Comment = "Tool Reset";
    }
    return t;
}

std::shared_ptr<TTool> TBaseToolLibrary::GetNewTool(int toolID) {
    const TLock lock = Lock();
    for (size_t i = 1; i < fTools.size(); ++i)
        if (fTools[i]->ID == toolID) return fTools[i];
    // With no tool holding the ID, the first blank tool (ID -1, as AddBlankTool makes) is claimed
    // by giving it the ID. With no blank tool left, the result is a tool outside the table.
    for (size_t i = 1; i < fTools.size(); ++i)
        if (fTools[i]->ID == -1) {
            fTools[i]->ID = toolID;
            return fTools[i];
        }
    return std::make_shared<TTool>();
}

void TBaseToolLibrary::AddBlankTool() {
    const TLock lock = Lock();
    auto t = std::make_shared<TTool>();
    t->ID = -1;
    t->Description.Length = 0;
    t->Description.Diameter = 0;
    t->Description.FrontAngle = 0;
    t->Description.Style = 0;
    t->Used = 0;
    t->Comment = "Tool -1";
    fTools.push_back(t);
}

void TBaseToolLibrary::RemoveTool(int position) {
    const TLock lock = Lock();
    if (position < 0 || position >= static_cast<int>(fTools.size())) return;
    fTools.erase(fTools.begin() + position);
    // IDs are renumbered to slot positions, so removing slot 2 from IDs 0,1,2,3 leaves 0,1,2.
    for (size_t i = 0; i < fTools.size(); ++i)
        fTools[i]->ID = static_cast<int>(i);
}

void TBaseToolLibrary::Clear() {
    const TLock lock = Lock();
    fTools.clear();
    auto t = std::make_shared<TTool>();
    t->ID = 0;
    t->Comment = "Tool Reset";
    fTools.push_back(t);
}

int TBaseToolLibrary::ReadScriptSection(TScript& list, const std::string& fileName,
                                        const std::string& section) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return 9;
    const std::string header = "[" + upper(section) + "]";
    bool inSection = false, found = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inSection) {
            // Only the first matching section is read, and the next header ends it. Lines are
            // appended without clearing list, so callers clear it first.
            if (isSectionLine(line)) break;
            list.push_back(line);
        } else if (upper(line) == header) {
            inSection = found = true;
        }
    }
    return found ? 0 : 9;
}

int TBaseToolLibrary::ReadTooling(const std::string& fileName) {
    const TLock lock = Lock();
    ToolingScript.clear();
    return ReadScriptSection(ToolingScript, fileName, "TOOLING");
}

int TBaseToolLibrary::ReadSpindles(const std::string& fileName) {
    const TLock lock = Lock();
    // Returns 7 when the file won't open, otherwise the first non-zero section result. Spindles
    // before the failing one keep the scripts just read.
    if (!std::ifstream(fileName)) return 7;
    for (int i = 1; i <= fMaxSpindles; ++i) {
        TSpindle& s = fSpindles[i];
        s.PickupScript.clear();
        int r = ReadScriptSection(s.PickupScript, fileName, "TOOLPICKUPSPINDLE" + std::to_string(i));
        if (r != 0) return r;
        s.PlaceScript.clear();
        r = ReadScriptSection(s.PlaceScript, fileName, "TOOLPLACESPINDLE" + std::to_string(i));
        if (r != 0) return r;
    }
    return 0;
}

int TBaseToolLibrary::SaveToFile(const std::string&) {
    // Tool data lives in G-code (G10 family); there is nothing to write.
    return 0;
}

} // namespace diz
