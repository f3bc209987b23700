// The item loop of one line: line number, assignments, comments and words.
#include "diz/interp/item_reader.h"

#include "diz/interp/interp_error_codes.h"

namespace diz {

namespace {

// Largest number accepted after "n"; read_line_number compares against it after each digit.
constexpr int kLastLineNumber = 99999;

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// Keeps references to the tables, setup, block and parameters, so they must outlive the reader.
TItemReader::TItemReader(const std::array<int, 1000>& gees, const std::array<int, 201>& ems,
                         TReaderSetup& setup, blockStruct& block, std::u16string_view line,
                         TParameterStore& parameters)
    : fGees(gees), fEms(ems), fSetup(setup), fBlock(block), fParameters(parameters), fLine(line) {
    // A zero ends the line, as in the interpreter's line buffers.
    if (const std::size_t zero = fLine.find(u'\0'); zero != std::u16string_view::npos)
        fLine = fLine.substr(0, zero);
}

// Also false when fewer characters remain than word holds; with fPos equal to the size the rest is
// empty and matches only an empty word.
bool TItemReader::match(std::u16string_view word) {
    if (fPos > fLine.size() || fLine.substr(fPos, word.size()) != word) return false;
    fPos += word.size();
    return true;
}

int TItemReader::read_items() {
    // Cleaned lines are shorter than the line buffer; a longer text is refused
    // so the fixed-size work areas below always suffice.
    if (fLine.size() >= static_cast<std::size_t>(kLineBufferLength)) return gcerr::CommandTooLong;
    // A leading "/" is stepped over; nothing is recorded for it here.
    if (peek() == u'/') ++fPos;
    // While skipping_o is nonzero an "n" is not read as a line number, and read_one_item then
    // reports it as NoWord.
    if (fSetup.skipping_o == 0 && peek() == u'n') {
        if (int rc = read_line_number(); rc != gcerr::Ok) return rc;
    }
    // The first failing item ends the read with its code; items read before it stay in the block
    // and in the pending lists.
    while (!at_end()) {
        if (int rc = read_one_item(); rc != gcerr::Ok) return rc;
    }
    return gcerr::Ok;
}

int TItemReader::read_line_number() {
    ++fPos; // "n"
    if (!is_digit(peek())) return gcerr::BadFormatUnsignedInteger;
    int number = 0;
    bool tooLarge = false;
    // Past 99999 the digits are still consumed but no longer added, so the int cannot overflow:
    // n123456 stops adding at 123456 and fails.
    while (is_digit(peek())) {
        if (!tooLarge) {
            number = number * 10 + (peek() - u'0');
            tooLarge = number > kLastLineNumber;
        }
        ++fPos;
    }
    if (tooLarge) return gcerr::LineNumberGreaterThan99999;
    fBlock.line_number = number;
    return gcerr::Ok;
}

// An upper-case letter, being below 'z', falls to NoWord rather than BadCharacterUsed.
int TItemReader::read_one_item() {
    const char16_t c = peek();
    switch (c) {
    case u'#':
        return peek(1) == u'<' ? read_named_assignment() : read_numbered_assignment();
    case u'%':
        ++fPos;
        fSetup.percent_flag = 1;
        return gcerr::Ok;
    case u'(':
        return read_comment();
    case u'a':
        return read_flagged_real(fBlock.a_flag, fBlock.a_number, gcerr::MultipleAWordsOnOneLine);
    case u'b':
        return read_flagged_real(fBlock.b_flag, fBlock.b_number, gcerr::MultipleBWordsOnOneLine);
    case u'c':
        return read_flagged_real(fBlock.c_flag, fBlock.c_number, gcerr::MultipleCWordsOnOneLine);
    case u'd':
        return read_unsigned_real(fBlock.d_number, gcerr::MultipleDWordsOnOneLine,
                                  gcerr::NegativeDWordToolRadiusIndexUsed);
    case u'f':
        return read_unsigned_real(fBlock.f_number, gcerr::MultipleFWordsOnOneLine, gcerr::NegativeFWordUsed);
    case u'g':
        return read_g();
    case u'h':
        return read_unsigned_integer(fBlock.h_number, gcerr::MultipleHWordsOnOneLine,
                                     gcerr::NegativeHWordToolLengthOffsetIndexUsed);
    case u'i':
        return read_flagged_real(fBlock.i_flag, fBlock.i_number, gcerr::MultipleIWordsOnOneLine);
    case u'j':
        return read_flagged_real(fBlock.j_flag, fBlock.j_number, gcerr::MultipleJWordsOnOneLine);
    case u'k':
        return read_flagged_real(fBlock.k_flag, fBlock.k_number, gcerr::MultipleKWordsOnOneLine);
    case u'l':
        return read_unsigned_integer(fBlock.l_number, gcerr::MultipleLWordsOnOneLine,
                                     gcerr::NegativeLWordUsed);
    case u'm':
        return read_m();
    case u'o':
        return read_o();
    case u'p':
        return read_unsigned_real(fBlock.p_number, gcerr::MultiplePWordsOnOneLine, gcerr::NegativePWordUsed);
    case u'q':
        return read_q();
    case u'r':
        return read_flagged_real(fBlock.r_flag, fBlock.r_number, gcerr::MultipleRWordsOnOneLine);
    case u's':
        return read_unsigned_real(fBlock.s_number, gcerr::MultipleSWordsOnOneLine,
                                  gcerr::NegativeSpindleSpeedUsed);
    case u't':
        return read_unsigned_integer(fBlock.t_number, gcerr::MultipleTWordsOnOneLine,
                                     gcerr::NegativeToolIdUsed);
    case u'u':
        return read_flagged_real(fBlock.u_flag, fBlock.u_number, gcerr::MultipleUWords);
    case u'v':
        return read_flagged_real(fBlock.v_flag, fBlock.v_number, gcerr::MultipleVWords);
    case u'w':
        return read_flagged_real(fBlock.w_flag, fBlock.w_number, gcerr::MultipleWWords);
    case u'x':
        return read_flagged_real(fBlock.x_flag, fBlock.x_number, gcerr::MultipleXWordsOnOneLine);
    case u'y':
        return read_flagged_real(fBlock.y_flag, fBlock.y_number, gcerr::MultipleYWordsOnOneLine);
    case u'z':
        return read_flagged_real(fBlock.z_flag, fBlock.z_number, gcerr::MultipleZWordsOnOneLine);
    default:
        // "e", "n", digits, punctuation and control characters start no word.
        return c > u'z' ? gcerr::BadCharacterUsed : gcerr::NoWord;
    }
}

// The last comment of a line wins; its text keeps case and blanks.
int TItemReader::read_comment() {
    // Clearing first is what lets a later comment replace an earlier one; n + 1 < size keeps at
    // least one trailing zero, and characters past that room are skipped but still consumed.
    ++fPos; // "("
    fBlock.comment.fill(u'\0');
    std::size_t n = 0;
    while (!at_end() && peek() != u')') {
        if (n + 1 < fBlock.comment.size()) fBlock.comment[n++] = peek();
        ++fPos;
    }
    // An unclosed comment takes the rest of the line without error.
    if (!at_end()) ++fPos; // ")"
    return gcerr::Ok;
}

int TItemReader::read_numbered_assignment() {
    ++fPos; // "#"
    int number = 0;
    if (int rc = read_integer_value(number, gcerr::ParameterNumberOutOfRange); rc != gcerr::Ok) return rc;
    // #0 and numbers above 7998 are refused, so assignments read here never reach slots 7999 and
    // up.
    if (number < 1 || number > kLastNumberedParameter) return gcerr::ParameterNumberOutOfRange;
    if (peek() != u'=') return gcerr::EqualSignMissingInParameterSetting;
    ++fPos;
    double value = 0;
    if (int rc = read_real_value(value); rc != gcerr::Ok) return rc;
    // Queued, not written: a repeated #n on one line is queued twice and the later one is applied
    // last.
    fParameters.parameter_numbers.push_back(number);
    fParameters.parameter_values.push_back(value);
    return gcerr::Ok;
}

int TItemReader::read_named_assignment() {
    std::u16string_view name;
    // A missing ">" is reported as a missing equal sign.
    if (!read_parameter_name(name)) return gcerr::EqualSignMissingInParameterSetting;
    if (peek() != u'=') return gcerr::EqualSignMissingInParameterSetting;
    ++fPos;
    double value = 0;
    if (int rc = read_real_value(value); rc != gcerr::Ok) return rc;

    // A name assigned earlier on the same line reuses that line's slot, so
    // the last assignment wins as it does for numbered parameters.
    int slot = -1;
    for (std::size_t i = 0; i < fParameters.parameter_string_vars.size(); ++i) {
        if (fParameters.parameter_string_vars[i] == name) {
            slot = fParameters.parameter_string_numbers[i];
            break;
        }
    }
    // Then the names already in the store; only a name found in neither gets a fresh slot.
    if (slot < 0) slot = fParameters.find_named(name);
    if (slot < 0) {
        if (fParameters.total_user_pars >= kLastParameterSlot) return gcerr::UserDefinedParameterNotAvailable;
        // Slots are taken when the line is read, before apply_pending: the first new name after
        // reset gets 8001, and once total_user_pars reaches 9999 no new name fits.
        slot = ++fParameters.total_user_pars;
    }
    fParameters.parameter_string_numbers.push_back(slot);
    // emplace_back builds an owned copy, since name views the line text.
    fParameters.parameter_string_vars.emplace_back(name);
    fParameters.parameter_string_values.push_back(value);
    return gcerr::Ok;
}

} // namespace diz
