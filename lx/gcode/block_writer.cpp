/*
 * Turns motion values into text lines through a post-processor's scripts. The constructor replaces
 * a post that lacks a feed or rapid command with built-in scripts and tokens. It also records, for
 * each token, a fast fixed-digit format where one applies and a shared slot per distinct address.
 * block walks a script's definition: it writes the command, formats each supplied value, and
 * leaves out a modal word whose text matches the last one written at its address. That last-text
 * state persists across calls, so the order of blocks changes the output.
 */
#include "lx/gcode/block_writer.h"
#include "lx/post/number_format.h"

#include <charconv>
#include <cmath>
#include <regex>

namespace lx::gcode {
namespace {

bool usable(const TVQPostProcessor& post) {
    // The scripts must reach the rapid index (2) before that index can be read.
    if (post.Scripts.size() <= kScriptRapid) return false;
    for (size_t s : {size_t(kScriptFeed), size_t(kScriptRapid)})
        if (post.Scripts[s].Command.empty()) return false;
    return true;
}

// The same words a default post definition gives: X Y Z always, the
// extrusion axes and the feed only when they change.
void builtIn(TVQPostProcessor& post) {
    post.TokenDef = {{" X", kValueX, "%1.4f", false},   {" Y", kValueY, "%1.4f", false},
                     {" Z", kValueZ, "%1.4f", false},   {" A", kValueA, "%1.4f", false},
                     {" B", kValueB, "%1.4f", false},   {" C", kValueC, "%1.4f", false},
                     {" F", kValueFeed, "%1.2f", false}};
    // Entry -1 writes the command; X, Y and Z are always written, while A, B, C and the feed are
    // modal.
    TVQScript feed{
        " G01",
        {{-1, false}, {0, false}, {1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {6, true}}};
    TVQScript rapid{" G00", {{-1, false}, {0, false}, {1, false}, {2, false}}};
    // Indices 0 and 1 are feed moves, and 2 and 3 are rapids.
    post.Scripts = {feed, feed, rapid, rapid};
}

// Digits of a form that printf would write exactly like a fixed
// to_chars ("%.4f", "%1.4f"), else -1. Millions of numbers go through
// here, and printf with its locale look-ups is the slow part.
int fixedDigits(const std::string& form) {
    static const std::regex plain("%1?\\.([0-9]{1,2})f");
    std::smatch m;
    if (!std::regex_match(form, m, plain)) return -1;
    return std::stoi(m[1].str());
}

} // namespace

BlockWriter::BlockWriter(const TVQPostProcessor& post) : fPost(post) {
    if (!usable(fPost)) builtIn(fPost);
    std::vector<std::string> addresses;
    for (const TVQToken& token : fPost.TokenDef) {
        fFixedDigits.push_back(fixedDigits(token.Form.empty() ? "%1.4f" : token.Form));
        size_t a = 0;
        // Tokens with the same address text share one modal slot, so their values suppress one
        // another.
        while (a < addresses.size() && addresses[a] != token.Addres)
            ++a;
        if (a == addresses.size()) addresses.push_back(token.Addres);
        fAddress.push_back(a);
    }
    fModal.assign(addresses.size(), std::string());
}

std::string BlockWriter::format(size_t token, double value) const {
    // Non-finite values and other forms fall through to FormatNumber.
    if (const int digits = fFixedDigits[token]; digits >= 0 && std::isfinite(value)) {
        char buffer[64];
        const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
        if (ec == std::errc()) return std::string(buffer, end);
    }
    const TVQToken& t = fPost.TokenDef[token];
    // A failed format gives empty text, which block then skips.
    return FormatNumber(t.Form.empty() ? "%1.4f" : t.Form, value).value_or(std::string());
}

std::string BlockWriter::block(size_t script, const BlockValues& values) {
    if (script >= fPost.Scripts.size()) return {};
    const TVQScript& s = fPost.Scripts[script];
    std::string line;
    for (const TVQScriptCode& code : s.Definition) {
        if (code.TokenIndex < 0) {
            line += s.Command;
            continue;
        }
        // A definition that names a token beyond TokenDef is ignored.
        if (static_cast<size_t>(code.TokenIndex) >= fPost.TokenDef.size()) continue;
        const TVQToken& token = fPost.TokenDef[static_cast<size_t>(code.TokenIndex)];
        const double* value = values.find(token.Valu);
        if (!value) continue;
        std::string text = format(static_cast<size_t>(code.TokenIndex), *value);
        if (text.empty()) continue;
        std::string& last = fModal[fAddress[static_cast<size_t>(code.TokenIndex)]];
        // The comparison is on formatted text, so values that round alike repeat nothing. For
        // example, 1.00001 and 1.00004 both give "1.0000".
        if (code.Modal && last == text) continue;
        // Non-modal words update the slot too, so a later modal word at the same address compares
        // against them.
        last = text;
        line += token.Addres;
        line += text;
    }
    return line;
}

} // namespace lx::gcode
