// diz-canon FILE: prints the canonical commands a G-code file produces, one
// per line. Reading stops at the first line whose result is not 0.
#include <cstdio>
#include <string>

#include "canon_run.h"
#include "diz/interp/gcode_file_text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: diz-canon FILE\n");
        return 2;
    }
    std::string bytes;
    if (!diz::read_file_bytes(argv[1], bytes)) {
        std::fprintf(stderr, "diz-canon: cannot read %s\n", argv[1]);
        return 2;
    }
    diz::TCanonRun run;
    int failedLine = 0;
    const int result = run.Program(diz::decode_gcode_bytes(bytes), failedLine);
    for (const std::string& line : run.Nml.Lines)
        std::printf("%s\n", line.c_str());
    if (result == 2) {
        // A line starting with "/" ends a program run; what came before is complete.
        std::fprintf(stderr, "line %d: \"/\" ends the program\n", failedLine);
        return 0;
    }
    if (result != 0) {
        std::fprintf(stderr, "line %d: result %d: %s\n", failedLine, result, run.Nml.Error().c_str());
        return 1;
    }
    return 0;
}
