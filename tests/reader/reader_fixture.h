#pragma once

#include <string>

#include "diz/interp/block_struct.h"
#include "diz/interp/interp_reader.h"

namespace diz::test {

inline std::u16string u16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// A reader over its own setup, reading lines the way the interpreter does:
// read_text, then a cleared block, then read_items.
struct ReaderFixture {
    ReaderFixture();

    // Gives the read_text result when it is not 0, else the read_items result.
    int read(const std::string& line);
    int read_text(const std::string& line);

    TReaderSetup setup;
    TInterpReader reader{setup};
    blockStruct block;
    TLineBuffer line{};
    TLineBuffer raw{};
    int lineLength = -1;
};

} // namespace diz::test
