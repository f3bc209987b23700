#pragma once

#include <array>
#include <string_view>

#include "diz/interp/block_struct.h"
#include "diz/interp/parameter_store.h"

namespace diz {

inline constexpr int kLineBufferLength = 256;
// A line as the interpreter keeps it: at most 255 characters and a zero.
using TLineBuffer = std::array<char16_t, kLineBufferLength>;

// The part of the interpreter state the reader reads and writes. The
// interpreter's own state record extends it.
struct TReaderSetup : TParameterStore {
    int percent_flag = 0;    // set to 1 by a "%" item
    int sequence_number = 0; // lines read
    int skipping_o = 0;      // read only: O number whose lines are skipped
    int defining_sub = 0;    // read only: 1 while a body is recorded
    int sub_repeat = 0;      // written by call and repeat lines
    double test_value = 0;   // written by while, if and elseif lines
};

// Turns one line of G-code into a blockStruct. Executes nothing: values are
// evaluated while reading, assignments are only collected.
//
// Typical use for one line:
//   rc = reader.read_text(text, line, raw, length);   // 0, 2 or an error
//   clear_block(block);
//   rc = reader.read_items(block, line.data(), setup); // setup is the store
//   ... on execution: setup.apply_pending();
class TInterpReader {
public:
    explicit TInterpReader(TReaderSetup& setup);
    virtual ~TInterpReader() = default;

    // Fills the modal-group tables; until then every entry is 0.
    void Init();

    // Copies a zero-terminated line (or nullptr at the end of a file) into
    // raw_line and its cleaned form into line. Gives 0, 2 for a block-delete
    // line, or an error code.
    int read_text(const char16_t* source, TLineBuffer& line, TLineBuffer& raw_line, int& lineLength);

    // Reads a cleaned line into block (cleared by the caller beforehand).
    // Gives 0, an error code, or -1 for a character that starts no word.
    int read_items(blockStruct& block, std::u16string_view line, TParameterStore& parameters);

    TReaderSetup& setup() { return fSetup; }

    // Modal group per G code x 10 and per M code; -1 for an unknown code.
    std::array<int, 1000> gees{};
    std::array<int, 201> ems{};

private:
    TReaderSetup& fSetup;
};

// Cleans a line of fewer than 256 characters into out (zero-terminated):
// drops blanks, tabs and carriage returns outside comments and lowers A to Z
// there. Gives 0 or an error code; length is the cleaned length.
int close_and_downcase(std::u16string_view text, TLineBuffer& out, int& length);

} // namespace diz
