// interp_bench FILE: runs a G-code file through the interpreter and the
// canonical layer (with the plain post-processor behind it) and prints blocks
// per second. interp_bench --generate DIR writes the three 200,000-line test
// programs (straight.tap, arcs.tap, subs.tap) into DIR.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "diz/core/nml_interface.h"
#include "diz/core/nml_post_processor.h"
#include "diz/interp/gcode_file_text.h"
#include "diz/interp/gcode_interpreter.h"
#include "diz/interp/tool_library.h"

namespace {

constexpr int kLines = 200000;

bool generate(const std::string& dir) {
    std::ofstream straight(dir + "/straight.tap"), arcs(dir + "/arcs.tap"), subs(dir + "/subs.tap");
    if (!straight || !arcs || !subs) return false;
    straight << "G21 G90 G17 F1500\n";
    for (int i = 1; i < kLines; ++i)
        straight << "G1 X" << (i % 500) * 0.1 << " Y" << (i % 377) * 0.1 << " Z" << -(i % 7) * 0.05 << "\n";
    arcs << "G21 G90 G17 F1500\nG0 X0 Y0\n";
    for (int i = 2; i < kLines; ++i) {
        // Half circles back and forth between X0 and X10, alternating direction.
        if (i % 2 == 0)
            arcs << "G2 X10 Y0 I5 J0\n";
        else
            arcs << "G3 X0 Y0 I-5 J0\n";
    }
    // A four-line body called over and over: each call line runs five blocks.
    subs << "G21 G90 G17 F1500\nO100 sub\nG1 X#1 Y#2\nG1 X[#1+1] Y#2\nG1 X[#1+1] Y[#2+1]\nG1 X#1 Y[#2+1]\n"
            "O100 endsub\n";
    for (int i = 7; i < kLines; ++i)
        subs << "O100 call [" << (i % 100) << "] [" << (i % 37) << "]\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
        if (!generate(argv[2])) {
            std::fprintf(stderr, "cannot write into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: interp_bench FILE | interp_bench --generate DIR\n");
        return 2;
    }
    std::string bytes;
    if (!diz::read_file_bytes(argv[1], bytes)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const std::vector<std::u16string> lines = diz::split_gcode_lines(diz::decode_gcode_bytes(bytes));

    diz::TNMLInterface nml;
    diz::TNMLPostProcessor post;
    nml.SetPlanner(&post);
    diz::TBaseToolLibrary tools;
    diz::TGCodeInterpreterNew interp;
    interp.SetNML(&nml);
    interp.SetToolLibrary(&tools);
    interp.rs274ngc_init();

    long blocks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < lines.size(); ++i) {
        const int r = interp.ReadAndExecute(lines[i].c_str(), diz::TNMLid{0, static_cast<int>(i) + 1, 0, 3});
        if (r != 0) {
            std::fprintf(stderr, "line %zu: result %d: %s\n", i + 1, r, nml.Error().c_str());
            return 1;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    blocks = static_cast<long>(lines.size());
    std::printf("%s: %ld lines in %.3f s: %.0f blocks per second (%d canonical commands)\n", argv[1], blocks,
                seconds, blocks / seconds, nml.LastNMLid());
    return 0;
}
