// Lines per second through the block reader (read_text, clear_block,
// read_items), for straight moves, arcs and expression-heavy lines.
// Usage: reader_bench [lines]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "diz/interp/block_struct.h"
#include "diz/interp/interp_reader.h"

namespace {

// Each byte becomes one UTF-16 code unit, which matches the text only because every generated line
// is plain ASCII.
std::u16string u16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Reads every line with a fresh reader and setup, so earlier runs leave no parameters or state
// behind. Lines whose read_text fails skip read_items but still count in the rate and in the
// failure tally. The result is lines × repeat divided by the elapsed seconds.
double lines_per_second(const std::vector<std::u16string>& lines, int repeat) {
    diz::TReaderSetup setup;
    diz::TInterpReader reader(setup);
    reader.Init();
    diz::blockStruct block;
    diz::TLineBuffer line{};
    diz::TLineBuffer raw{};
    int length = 0;
    long failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeat; ++r) {
        for (const std::u16string& text : lines) {
            int rc = reader.read_text(text.c_str(), line, raw, length);
            if (rc == 0) {
                // The block is cleared before each read_items, so every line starts from an empty
                // block.
                diz::clear_block(block);
                rc = reader.read_items(block, line.data(), setup);
                setup.apply_pending();
            }
            failures += rc != 0;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failures != 0) std::printf("  (%ld lines failed)\n", failures);
    return static_cast<double>(lines.size()) * repeat / seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    std::vector<std::u16string> straight, arcs, expressions;
    for (int i = 0; i < count; ++i) {
        // The number text is i mod 1000, a point, then i mod 7; for example i = 1345 gives
        // "345.1".
        const std::string x = std::to_string(i % 1000) + "." + std::to_string(i % 7);
        // N numbers wrap at 99999.
        straight.push_back(u16("N" + std::to_string(i % 99999) + " G1 X" + x + " Y-" + x + " Z-1.5 F1200"));
        arcs.push_back(u16("G2 X" + x + " Y10.25 I-5.125 J0.5 F800"));
        // Each line assigns #1 and then reads it through sin, mod and division by #2, which
        // nothing sets.
        expressions.push_back(u16("#1=[" + x + "*2] G1 X[#1+sin[30]*10] Y[#1 mod 7] Z[0-#2/3]"));
    }
    // The three kinds of line are each timed once, over the same count of lines.
    std::printf("straight moves: %.0f lines/s\n", lines_per_second(straight, 1));
    std::printf("arcs:           %.0f lines/s\n", lines_per_second(arcs, 1));
    std::printf("expressions:    %.0f lines/s\n", lines_per_second(expressions, 1));
    return 0;
}
