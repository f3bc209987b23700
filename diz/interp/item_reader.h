#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "diz/interp/block_struct.h"
#include "diz/interp/interp_reader.h"
#include "diz/interp/parameter_store.h"

namespace diz {

// Reads the items of one cleaned line into a block. One object per line; it
// walks the line with a cursor and never reads past its end.
class TItemReader {
public:
    TItemReader(const std::array<int, 1000>& gees, const std::array<int, 201>& ems, TReaderSetup& setup,
                blockStruct& block, std::u16string_view line, TParameterStore& parameters);

    int read_items();

    // Values, usable on their own for a line that is only a value.
    int read_real_value(double& value);
    int read_integer_value(int& value, int outOfRangeCode);

private:
    // Cursor.
    char16_t peek(std::size_t ahead = 0) const {
        return fPos + ahead < fLine.size() ? fLine[fPos + ahead] : u'\0';
    }
    bool at_end() const { return fPos >= fLine.size(); }
    bool match(std::u16string_view word); // consumes word when the rest starts with it

    // Items.
    int read_one_item();
    int read_line_number();
    int read_comment();
    int read_numbered_assignment();
    int read_named_assignment();

    // Words.
    int read_flagged_real(int& flag, double& number, int duplicateCode);
    int read_unsigned_real(double& number, int duplicateCode, int negativeCode);
    int read_unsigned_integer(int& number, int duplicateCode, int negativeCode);
    int read_q();
    int read_g();
    int read_m();
    int read_o();
    int read_bracketed(double& value);

    // Values.
    int read_real_number(double& value);
    int read_numbered_reference(double& value);
    int read_named_reference(double& value);
    // The name of "#<name>" with the cursor on "#"; false, with the cursor at
    // the end of the line, when no ">" closes it.
    bool read_parameter_name(std::u16string_view& name);
    int read_real_expression(double& value);
    int read_operation(int& operation);
    int read_unary(double& value);

    const std::array<int, 1000>& fGees;
    const std::array<int, 201>& fEms;
    TReaderSetup& fSetup;
    blockStruct& fBlock;
    TParameterStore& fParameters;
    std::u16string_view fLine;
    std::size_t fPos = 0;
};

// A double to a 32-bit integer when it is an integer value in range
// (false for NaN, infinities and values outside the range).
bool double_to_int(double x, int& out);

} // namespace diz
