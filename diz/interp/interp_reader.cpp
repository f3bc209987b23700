/*
 * Fills the modal-group tables and turns one line of text into a cleaned, lower-case copy, then
 * hands the parsing of words to TItemReader together with those tables. read_text keeps the text
 * as given in raw_line and the cleaned text in line. Only a line that cleans without error clears
 * the pending assignments and advances sequence_number. Init must run before read_items, since the
 * tables start out at 0.
 */
#include "diz/interp/interp_reader.h"

#include <initializer_list>

#include "diz/interp/interp_error_codes.h"
#include "diz/interp/item_reader.h"

namespace diz {

TInterpReader::TInterpReader(TReaderSetup& setup) : fSetup(setup) {}

void TInterpReader::Init() {
    // Filling with -1 first leaves every code not listed below marked unknown. G codes are indexed
    // at ten times their value, so G38.2 is 382 and G59.1 is 591.
    gees.fill(-1);
    ems.fill(-1);
    auto g = [this](int group, std::initializer_list<int> codes) {
        for (int code : codes)
            gees[code] = group;
    };
    g(0, {40, 100, 101, 102, 270, 280, 300, 530, 920, 921, 922, 923});
    g(1, {0,   10,  18,  19,  20,  30,  50,  60,  70,  80,  330, 382, 384, 385, 386,
          387, 388, 389, 760, 800, 810, 820, 830, 840, 850, 860, 870, 880, 890});
    g(2, {170, 180, 190});
    g(3, {900, 910});
    g(5, {930, 940});
    g(6, {200, 210});
    g(7, {400, 410, 420});
    g(8, {430, 490});
    g(9, {630, 660});
    g(10, {980, 990});
    g(12, {540, 550, 560, 570, 580, 590, 591, 592, 593});
    g(13, {610, 611, 640});
    g(14, {140});
    g(15, {150, 151, 152, 153, 154, 155, 156, 157, 158, 159});
    g(16, {680});
    g(17, {650});

    auto m = [this](int group, std::initializer_list<int> codes) {
        for (int code : codes)
            ems[code] = group;
    };
    m(4, {0, 1, 2, 30, 60});
    m(5, {62, 63, 64, 65});
    m(6, {6, 16});
    m(7, {3, 4, 5});
    m(8, {7, 8, 9});
    m(9, {48, 49});
    m(10, {10});
    m(11, {11});
    // M80 to M99 share group 11 with M11.
    for (int code = 80; code <= 99; ++code)
        ems[code] = 11;
    m(13, {66});
    m(20, {20, 21, 22, 23, 24, 25, 29});
    for (int code = 100; code <= 199; ++code)
        ems[code] = code; // each user code is its own group
}

int close_and_downcase(std::u16string_view text, TLineBuffer& out, int& length) {
    std::size_t n = 0;
    bool inComment = false;
    // A refused line leaves an empty text behind, never a stale one.
    auto refuse = [&out](int code) {
        out[0] = u'\0';
        return code;
    };
    // The n + 1 bound keeps one cell for the terminating zero, so characters beyond the 255th are
    // dropped.
    for (std::size_t i = 0; i < text.size() && n + 1 < out.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            if (i + 1 < text.size()) return refuse(gcerr::NullMissingAfterNewline);
            break; // a line feed at the very end is dropped
        }
        if (inComment) {
            // Comment text keeps its case and its blanks; only a second '(' inside it is refused.
            if (c == u'(') return refuse(gcerr::NestedCommentFound);
            if (c == u')') inComment = false;
            out[n++] = c;
        } else if (c == u' ' || c == u'\t' || c == u'\r') {
            continue;
        } else if (c == u'(') {
            inComment = true;
            out[n++] = c;
        } else {
            // Only ASCII A to Z is lowered; every other character passes unchanged.
            out[n++] = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
        }
    }
    out[n] = u'\0';
    if (inComment) return refuse(gcerr::UnclosedCommentFound);
    length = static_cast<int>(n);
    return gcerr::Ok;
}

int TInterpReader::read_text(const char16_t* source, TLineBuffer& line, TLineBuffer& raw_line,
                             int& lineLength) {
    // A null source marks the end of the file; the error tells whether a "%" was seen before it.
    if (source == nullptr) {
        return fSetup.percent_flag == 1 ? gcerr::FileEndedWithNoPercentSign
                                        : gcerr::FileEndedWithNoPercentSignOrProgramEnd;
    }
    std::size_t length = 0;
    while (length < raw_line.size() && source[length] != u'\0')
        ++length;
    // A line of 256 characters or more is refused, since raw_line needs a cell for the zero.
    if (length >= raw_line.size()) return gcerr::CommandTooLong;

    const std::u16string_view text(source, length);
    text.copy(raw_line.data(), length);
    raw_line[length] = u'\0';
    int cleaned = 0;
    if (int rc = close_and_downcase(text, line, cleaned); rc != gcerr::Ok) return rc;

    fSetup.clear_pending();
    ++fSetup.sequence_number;
    const bool blockDelete = cleaned > 0 && line[0] == u'/';
    // lineLength is written only here, never on an error. "/g0x1" gives length 5 and BlockDelete,
    // while a line of just "/" gives length 0 and still BlockDelete.
    lineLength = (cleaned == 0 || (cleaned == 1 && blockDelete)) ? 0 : cleaned;
    return blockDelete ? gcerr::BlockDelete : gcerr::Ok;
}

// A fresh TItemReader is built for every line over the shared tables.
int TInterpReader::read_items(blockStruct& block, std::u16string_view line, TParameterStore& parameters) {
    return TItemReader(gees, ems, fSetup, block, line, parameters).read_items();
}

} // namespace diz
