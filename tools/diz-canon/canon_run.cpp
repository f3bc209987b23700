/*
 * Runs G-code through the interpreter into a TCanonRecorder, one block per call with the line
 * number as id; Program stops at the first non-zero result. The constructor wires in the recorder
 * and the tool library before init, then drops whatever init recorded.
 */
#include "canon_run.h"

#include "diz/interp/gcode_file_text.h"

namespace diz {

TCanonRun::TCanonRun() {
    Interp.SetNML(&Nml);
    Interp.SetToolLibrary(&Tools);
    Interp.rs274ngc_init();
    Nml.Lines.clear();
}

int TCanonRun::Block(std::u16string_view line, int lineNumber) {
    std::u16string text(line);
    TNMLid id;
    id.GCid = lineNumber;
    id.ComOptions = 3;
    return Interp.ReadAndExecute(text.c_str(), id);
}

int TCanonRun::Program(const std::vector<std::u16string>& lines, int& failedLine) {
    failedLine = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int r = Block(lines[i], static_cast<int>(i) + 1);
        if (r != 0) {
            failedLine = static_cast<int>(i) + 1;
            return r;
        }
    }
    return 0;
}

int TCanonRun::Program(std::u16string_view text, int& failedLine) {
    return Program(split_gcode_lines(text), failedLine);
}

} // namespace diz
