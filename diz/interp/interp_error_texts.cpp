/*
 * Maps interpreter error codes to fixed UTF-16 message texts held in one constant table, where
 * each code's text is the entry at that index. The order of entries must therefore stay aligned
 * with the code numbering. Two lookups read the same read-only table. interp_error_text serves
 * only codes from kFirstTextedInterpCode upward, while interp_error_table_entry serves every index
 * from zero. Both return views of string literals, which have static storage, and an out-of-range
 * code gives an empty view instead of failing.
 */
#include "diz/interp/interp_error_texts.h"

namespace diz {

namespace {

// Indexed by code; the blanks at either end of some texts are part of them.
constexpr const char16_t* kTexts[kInterpErrorTextCount] = {
    u"No error",                                                                    // 0
    u"No error",                                                                    // 1
    u"No error",                                                                    // 2
    u"No error",                                                                    // 3
    u"A file is already open",                                                      // 4
    u"All axes missing with g92",                                                   // 5
    u"All axes missing with motion code",                                           // 6
    u"Arc radius too small to reach end point",                                     // 7
    u"Argument to acos out of range",                                               // 8
    u"Argument to asin out of range",                                               // 9
    u"Attempt to divide by zero",                                                   // 10
    u"Attempt to raise negative to non integer power",                              // 11
    u"Bad character used",                                                          // 12
    u"Bad format unsigned integer",                                                 // 13
    u"Bad number format",                                                           // 14
    u"Bug bad g code modal group 0",                                                // 15
    u"Bug code not g0 or g1",                                                       // 16
    u"Bug code not g17 g18 or g19",                                                 // 17
    u"Bug code not g20 or g21",                                                     // 18
    u"Bug code not g27 or g28 or g30",                                              // 19
    u"Bug code not g2 or g3",                                                       // 20
    u"Bug code not g40 g41 or g42",                                                 // 21
    u"Bug code not g43 or g49",                                                     // 22
    u"Bug code not g4 g10 g27 g28 g30 g53 or g92 series",                           // 23
    u"Bug code not g61 g61 1 or g64",                                               // 24
    u"Bug code not g90 or g91",                                                     // 25
    u"Bug code not g93 or g94",                                                     // 26
    u"Bug code not g98 or g99",                                                     // 27
    u"Bug code not in g92 series",                                                  // 28
    u"Bug code not in range g54 to g593",                                           // 29
    u"Bug code not m0 m1 m2 m30 m60 ",                                              // 30
    u"Bug distance mode not g90 or g91",                                            // 31
    u"Bug function should not have been called",                                    // 32
    u"Bug in tool radius comp",                                                     // 33
    u"Bug plane not xy yz or xz",                                                   // 34
    u"Bug side not right or left",                                                  // 35
    u"Bug unknown motion code",                                                     // 36
    u"Bug unknown operation",                                                       // 37
    u"Cannot change axis offsets with cutter radius comp",                          // 38
    u"Cannot change units with cutter radius comp",                                 // 39
    u"Cannot create backup file",                                                   // 40
    u"Cannot do g1 with zero feed rate",                                            // 41
    u"Cannot do zero repeats of cycle",                                             // 42
    u"Cannot make arc with zero feed rate",                                         // 43
    u"Cannot move rotary axes during probing",                                      // 44
    u"Cannot open backup file",                                                     // 45
    u"Cannot open variable file",                                                   // 46
    u"Cannot probe in inverse time feed mode ",                                     // 47
    u"Cannot probe with cutter radius comp on",                                     // 48
    u"Cannot probe with zero feed rate",                                            // 49
    u"Cannot put a b in canned cycle",                                              // 50
    u"Cannot put a c in canned cycle ",                                             // 51
    u"Cannot put an a in canned cycle",                                             // 52
    u"Cannot turn cutter radius comp on out of xy plane",                           // 53
    u"Cannot turn cutter radius comp on when on",                                   // 54
    u"Cannot use a word ",                                                          // 55
    u"Cannot use axis values with g80",                                             // 56
    u"Cannot use axis values without a g code that uses them",                      // 57
    u"Cannot use b word",                                                           // 58
    u"Cannot use c word",                                                           // 59
    u"Cannot use g27 or g28 or g30 with cutter radius comp",                        // 60
    u"Cannot use g53 incremental",                                                  // 61
    u"Cannot use g53 with cutter radius comp",                                      // 62
    u"Cannot use two g codes that both use axis values",                            // 63
    u"Cannot use xz plane with cutter radius comp",                                 // 64
    u"Cannot use yz plane with cutter radius comp",                                 // 65
    u"Command too long ",                                                           // 66
    u" Concave corner with cutter radius comp",                                     // 67
    u"Coordinate system index parameter 5220 out of range",                         // 68
    u"Current point same as end point of arc",                                      // 69
    u"Cutter gouging with cutter radius comp",                                      // 70
    u"D word with no g41 or g42",                                                   // 71
    u"Dwell time missing with g4",                                                  // 72
    u"Dwell time p word missing with g82",                                          // 73
    u"Dwell time p word missing with g86 ",                                         // 74
    u"Dwell time p word missing with g88",                                          // 75
    u"Dwell time p word missing with g89",                                          // 76
    u"Equal sign missing in parameter setting",                                     // 77
    u"F word missing with inverse time arc move",                                   // 78
    u"F word missing with inverse time g1 move",                                    // 79
    u"File ended with no percent sign",                                             // 80
    u"File ended with no percent sign or program end",                              // 81
    u"File name too long ",                                                         // 82
    u"File not open",                                                               // 83
    u"G code out of range",                                                         // 84
    u"H word with no g43",                                                          // 85
    u"I word given for arc in yz plane",                                            // 86
    u"I word missing with g87",                                                     // 87
    u"I word with no g2 or g3 or g87 to use it",                                    // 88
    u"J word given for arc in xz plane",                                            // 89
    u"J word missing with g87",                                                     // 90
    u"J word with no g2 or g3 or g87 to use it ",                                   // 91
    u"K word given for arc in xy plane",                                            // 92
    u"K word missing with g87",                                                     // 93
    u"K word with no g2 or g3 or g87 to use it",                                    // 94
    u"L word with no canned cycle, g10, or M66",                                    // 95
    u"Left bracket missing after slash with atan",                                  // 96
    u"Left bracket missing after unary operation name",                             // 97
    u"Line number greater than 99999",                                              // 98
    u"Line with g10 does not have valid L",                                         // 99
    u"M code greater than 199",                                                     // 100
    u"Mixed radius ijk format for arc",                                             // 101
    u"Multiple a words on one line",                                                // 102
    u"Multiple b words on one line",                                                // 103
    u"Multiple c words on one line",                                                // 104
    u"Multiple d words on one line",                                                // 105
    u"Multiple f words on one line ",                                               // 106
    u"Multiple h words on one line",                                                // 107
    u"Multiple i words on one line",                                                // 108
    u"Multiple j words on one line",                                                // 109
    u"Multiple k words on one line",                                                // 110
    u"Multiple l words on one line ",                                               // 111
    u"Multiple p words on one line",                                                // 112
    u"Multiple q words on one line",                                                // 113
    u"Multiple r words on one line",                                                // 114
    u"Multiple s words on one line",                                                // 115
    u"Multiple t words on one line ",                                               // 116
    u"Multiple x words on one line",                                                // 117
    u"Multiple y words on one line",                                                // 118
    u"Multiple z words on one line",                                                // 119
    u"Must use g0 or g1 with g53",                                                  // 120
    u"Negative argument to sqrt",                                                   // 121
    u"Negative d word tool radius index used",                                      // 122
    u"Negative f word used",                                                        // 123
    u"Negative g code used",                                                        // 124
    u"Negative h word tool length offset index used",                               // 125
    u"Negative l word used ",                                                       // 126
    u"Negative m code used",                                                        // 127
    u"Negative or zero q value used",                                               // 128
    u"Negative p word used",                                                        // 129
    u"Negative spindle speed used",                                                 // 130
    u"Negative tool id used",                                                       // 131
    u"Nested comment found",                                                        // 132
    u"No characters found in reading real value",                                   // 133
    u"No digits found where real number should be",                                 // 134
    u"Non integer value for integer",                                               // 135
    u"Null missing after newline",                                                  // 136
    u"Offset index missing",                                                        // 137
    u"P value not an integer with g10",                                             // 138
    u"P value out of range with g10",                                               // 139
    u"P word with no g4 g10 g14 g15.7 g33 g65 g82 g86 g88 g89 m10 m63 m63 m64 m65", // 140
    u"Parameter file out of order",                                                 // 141
    u"Parameter number out of range",                                               // 142
    u"Q word missing with g83, g15",                                                // 143
    u"Q word with no g83, g15, G1.9",                                               // 144
    u"Queue is not empty after probing",                                            // 145
    u"R clearance plane unspecified in cycle",                                      // 146
    u"R i j k words all missing for arc",                                           // 147
    u"R less than x in cycle in yz plane",                                          // 148
    u"R less than y in cycle in xz plane",                                          // 149
    u"R less than z in cycle in xy plane",                                          // 150
    u"R word with no g code that uses it",                                          // 151
    u"Radius to end of arc differs from radius to start",                           // 152
    u"Radius too small to reach end point",                                         // 153
    u"Required parameter missing",                                                  // 154
    u"Tool not found in Tool Library",                                              // 155
    u"Slash missing after first atan argument",                                     // 156
    u"Spindle not turning clockwise in g84",                                        // 157
    u"Spindle not turning in g86",                                                  // 158
    u"Spindle not turning in g87",                                                  // 159
    u"Spindle not turning in g88",                                                  // 160
    u"Sscanf failed",                                                               // 161
    u"Start point too close to probe point",                                        // 162
    u"Too many m codes on line",                                                    // 163
    u"Tool length offset index too big",                                            // 164
    u"Tool max too large",                                                          // 165
    u"Tool radius index too big",                                                   // 166
    u"Tool radius not less than arc radius with comp",                              // 167
    u"Two g codes used from same modal group",                                      // 168
    u"Two m codes used from same modal group",                                      // 169
    u"Unable to open file",                                                         // 170
    u"Unclosed comment found",                                                      // 171
    u"Unclosed expression",                                                         // 172
    u"Unknown g code used",                                                         // 173
    u"Unknown m code used ",                                                        // 174
    u"Unknown operation",                                                           // 175
    u"Unknown operation name starting with a",                                      // 176
    u"Unknown operation name starting with m",                                      // 177
    u"Unknown operation name starting with o",                                      // 178
    u"Unknown operation name starting with x",                                      // 179
    u"Unknown word starting with a",                                                // 180
    u"Unknown word starting with c",                                                // 181
    u"Unknown word starting with e",                                                // 182
    u"Unknown word starting with f ",                                               // 183
    u"Unknown word starting with l",                                                // 184
    u"Unknown word starting with r",                                                // 185
    u"Unknown word starting with s",                                                // 186
    u"Unknown word starting with t",                                                // 187
    u"Unknown word where unary operation could be",                                 // 188
    u"X and Y words missing for arc in xy plane",                                   // 189
    u"X and Z words missing for arc in xz plane",                                   // 190
    u"X value unspecified in yz plane canned cycle",                                // 191
    u"X Y and Z words all missing with g38",                                        // 192
    u"Y and Z words missing for arc in yz plane",                                   // 193
    u"Y value unspecified in xz plane canned cycle",                                // 194
    u"Z value unspecified in xy plane canned cycle",                                // 195
    u"Zero or negative argument to ln",                                             // 196
    u"Zero radius arc",                                                             // 197
    u"Negative O word used",                                                        // 198
    u"Multiple O words on one line",                                                // 199
    u"P word missing with G65",                                                     // 200
    u"% Missing from O Sub Call",                                                   // 201
    u"Sub return undefined",                                                        // 202
    u"K word missing with g33",                                                     // 203
    u"F word used with a g33",                                                      // 204
    u"Too many oword labels",                                                       // 205
    u"Unknown oword number",                                                        // 206
    u"Nested subroutine definition",                                                // 207
    u"Too many subroutine levels",                                                  // 208
    u"P Word missing with G38.7 or G38.8",                                          // 209
    u"Q Value not in range with G10 L100",                                          // 210
    u"A Word missing with G10 L100 Q1/2",                                           // 211
    u"A Word out of range with G10 L100 Q1/2",                                      // 212
    u"Z Word missing with G68",                                                     // 213
    u"R Word missing with G68",                                                     // 214
    u"P Word missing with G68",                                                     // 215
    u"Subroutine does not exist",                                                   // 216
    u"G65 is missing",                                                              // 217
    u"Multiple U Words",                                                            // 218
    u"Multiple V Words",                                                            // 219
    u"Multiple W Words",                                                            // 220
    u"Unknown Command in O call",                                                   // 221
    u"User defined Parameter not found.",                                           // 222
    u"User defined Parameter not available.",                                       // 223
    u"P Word missing with G14",                                                     // 224
    u"Spindle Select is Out of Range",                                              // 225
    u"P Word missing with G15.7",                                                   // 226
    u"Tool not found",                                                              // 227
    u"Q Word missing with G1.8",                                                    // 228
    u"D Word missing with G1.8",                                                    // 229
    u"The End",                                                                     // 230
};

} // namespace

// Gives the message for a code being reported. The bounds test comes before indexing, so a
// negative code, one below kFirstTextedInterpCode, or one at or past kInterpErrorTextCount comes
// back as an empty view and is never read from outside the table. Every text shown in the table is
// non-empty, so for those entries an empty result can only mean the code was outside the served
// range.
std::u16string_view interp_error_text(int code) {
    // The lower bound is kFirstTextedInterpCode, not zero, so whatever slots lie below it are
    // never returned here, although interp_error_table_entry still returns them.
    if (code < kFirstTextedInterpCode || code >= kInterpErrorTextCount) return {};
    // Indexing is direct: code 42 gives "Cannot do zero repeats of cycle", the entry marked 42.
    // Inserting or removing an entry therefore shifts the message of every later code. The view's
    // length is found by scanning the literal for its terminator.
    return kTexts[code];
}

// Exposes the raw table for any index from zero, including entries that interp_error_text filters
// out. Codes 0 to 3 all give "No error", so a caller cannot tell those codes apart by their text.
// Walking indexes from 0 to kInterpErrorTextCount - 1 visits every slot in code order.
std::u16string_view interp_error_table_entry(int code) {
    // The bound starts at zero, so the only rejected inputs are negative codes and codes at or
    // beyond kInterpErrorTextCount. Both give an empty view.
    if (code < 0 || code >= kInterpErrorTextCount) return {};
    // The view wraps the stored literal exactly, blanks included. Entry 55 is "Cannot use a word "
    // with a trailing blank, and entry 67 begins with a blank. Callers that compare, join or
    // display these texts must allow for that.
    return kTexts[code];
}

} // namespace diz
