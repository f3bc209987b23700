#include "lx/gcode/block_writer.h"
#include "lx/post/number_format.h"

namespace lx::gcode {
namespace {

bool usable(const TVQPostProcessor& post) {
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
    TVQScript feed{
        " G01",
        {{-1, false}, {0, false}, {1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {6, true}}};
    TVQScript rapid{" G00", {{-1, false}, {0, false}, {1, false}, {2, false}}};
    post.Scripts = {feed, feed, rapid, rapid};
}

} // namespace

BlockWriter::BlockWriter(const TVQPostProcessor& post) : fPost(post) {
    if (!usable(fPost)) builtIn(fPost);
}

std::string BlockWriter::block(size_t script, const std::map<int32_t, double>& values) {
    if (script >= fPost.Scripts.size()) return {};
    const TVQScript& s = fPost.Scripts[script];
    std::string line;
    for (const TVQScriptCode& code : s.Definition) {
        if (code.TokenIndex < 0) {
            line += s.Command;
            continue;
        }
        if (static_cast<size_t>(code.TokenIndex) >= fPost.TokenDef.size()) continue;
        const TVQToken& token = fPost.TokenDef[static_cast<size_t>(code.TokenIndex)];
        const auto value = values.find(token.Valu);
        if (value == values.end()) continue;
        const auto text = FormatNumber(token.Form.empty() ? "%1.4f" : token.Form, value->second);
        if (!text) continue;
        if (code.Modal) {
            auto& last = fModal[token.Addres];
            if (last == *text) continue;
            last = *text;
        } else {
            fModal[token.Addres] = *text;
        }
        line += token.Addres + *text;
    }
    return line;
}

} // namespace lx::gcode
