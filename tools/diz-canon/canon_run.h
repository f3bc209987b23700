// An interpreter wired to a recording canonical layer, with no system object,
// driver or planner: what a G-code program asks of the canonical layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "canon_recorder.h"
#include "diz/interp/gcode_interpreter.h"
#include "diz/interp/tool_library.h"

namespace diz {

class TCanonRun {
public:
    TCanonRun();

    // One block with the given line id (options 3, as in a file job).
    int Block(std::u16string_view line, int lineNumber = 1);
    // Lines numbered from 1; stops at the first result other than 0, whose
    // line number goes to failedLine (0 when every line passed).
    int Program(const std::vector<std::u16string>& lines, int& failedLine);
    // Splits on new lines first.
    int Program(std::u16string_view text, int& failedLine);

    TCanonRecorder Nml;
    TBaseToolLibrary Tools;
    TGCodeInterpreterNew Interp;
};

} // namespace diz
