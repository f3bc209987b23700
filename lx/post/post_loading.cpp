/*
 * Fills a post processor from one named section of a settings file. CreatePost resets every field
 * and InitDefaultPost sets common defaults. LoadPost then overwrites only what the section names,
 * using each current field as the fallback for its key. Header and footer lines come from
 * consecutively numbered keys. Tokens and scripts come from numbered keys whose values are
 * star-separated fields. Tokens are loaded before scripts because each script pair is checked
 * against the token count.
 */
#include "lx/lx.h"
#include "lx/post/ini_section.h"
#include "lx/post/number_format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace lx {
namespace {

// Bounds on numbered keys, so a damaged file cannot make huge arrays.
constexpr int kMaxTokens = 256;
constexpr int kMaxScripts = 256;
// Caps Header and Footer at this many lines each.
constexpr int kMaxLines = 10000;

// Always returns at least one field: empty text gives one empty field, and "a**b" gives "a", "",
// "b". So fields[0] is always safe to read.
std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t pos = 0;
    for (;;) {
        const size_t star = text.find('*', pos);
        fields.push_back(text.substr(pos, star == std::string::npos ? std::string::npos : star - pos));
        if (star == std::string::npos) return fields;
        pos = star + 1;
    }
}

// The whole text must be a base-10 int32. A leading space or '+', trailing text, empty text and
// out-of-range values all give an empty optional.
std::optional<int32_t> toInt(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Saturates rather than wraps, so a MaxBlock of 1e12 becomes INT32_MAX.
int32_t clamped(long long value) {
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Only these three spellings are true; "F", "0", "yes" and empty text are all false.
bool toFlag(const std::string& text) {
    return text == "T" || text == "t" || text == "1";
}

// "value*address*format*plus", e.g. "4* X*%1.4f*F".
TVQToken parseToken(const std::string& text) {
    const auto fields = splitFields(text);
    TVQToken token;
    token.Valu = toInt(fields[0]).value_or(0);
    if (fields.size() > 1) token.Addres = fields[1];
    // A rejected format leaves Form empty.
    if (fields.size() > 2 && IsSafeNumberFormat(fields[2])) token.Form = fields[2];
    if (fields.size() > 3) token.Plus = toFlag(fields[3]);
    return token;
}

// "flag*command*index*modal*index*modal...", e.g. "F* G01*-1*F*0*F". The
// leading flag has no use here. Pairs naming no loaded token are dropped so
// a writer can index the tokens without checking.
TVQScript parseScript(const std::string& text, size_t tokenCount) {
    const auto fields = splitFields(text);
    TVQScript script;
    if (fields.size() > 1) script.Command = fields[1];
    // Walks index/modal pairs from field 2. A lone trailing field is ignored. For the example,
    // Command is " G01" and the pairs are (-1, F) and (0, F).
    for (size_t i = 2; i + 1 < fields.size(); i += 2) {
        const auto index = toInt(fields[i]);
        // -1 is kept because it names the command; anything below -1 or at or past the token count
        // is dropped.
        if (!index || *index < -1 || *index >= static_cast<int64_t>(tokenCount)) continue;
        script.Definition.push_back({*index, toFlag(fields[i + 1])});
    }
    return script;
}

TStringList consecutiveLines(const IniSection& section, const std::string& prefix) {
    TStringList lines;
    // Stops at the first missing number, so Header0, Header1, Header3 yields two lines.
    for (int i = 0; i < kMaxLines; ++i) {
        auto line = section.value(prefix + std::to_string(i));
        if (!line) break;
        lines.push_back(*line);
    }
    return lines;
}

} // namespace

void CreatePost(TVQPostProcessor& post) {
    post = TVQPostProcessor{};
}

void InitDefaultPost(TVQPostProcessor& post) {
    post.Extension = "tap";
    post.CommentChar = "(";
    post.EndComment = ")";
    post.Decimal = true;
    post.GCodeStart = 0;
    post.GCodeIncrement = 1;
    post.AppendFile = false;
    post.WriteComment = true;
    post.MaxLineNumber = 9999999;
}

bool LoadPost(TVQPostProcessor& post, const std::string& sectionName, const std::filesystem::path& fileName) {
    const auto section = IniSection::read(fileName, sectionName);
    // On failure nothing in post has changed.
    if (!section) return false;

    post.Name = sectionName;
    post.Extension = section->value("Extension", post.Extension);
    post.CommentChar = section->value("Comment", post.CommentChar);
    post.EndComment = section->value("EndComment", post.EndComment);
    // Read through toFlag, so any value other than T, t or 1 turns Decimal off.
    if (auto decimal = section->value("DecimalCharacter")) post.Decimal = toFlag(*decimal);
    post.WriteComment = section->boolean("IncludeComment", post.WriteComment);
    post.MaxLineNumber = clamped(section->integer("MaxBlock", post.MaxLineNumber));
    post.GCodeStart = clamped(section->integer("Start", post.GCodeStart));
    post.GCodeIncrement = clamped(section->integer("Increment", post.GCodeIncrement));
    post.Header = consecutiveLines(*section, "Header");
    post.Footer = consecutiveLines(*section, "Footer");

    const auto tokens = section->numbered("Tokens", kMaxTokens);
    // Sized to one past the index of the last pair; listed indices are overwritten and any gap
    // stays a default token.
    post.TokenDef.assign(tokens.empty() ? 0 : tokens.back().first + 1, TVQToken{});
    for (const auto& [index, text] : tokens)
        post.TokenDef[index] = parseToken(text);

    const auto scripts = section->numbered("Scripts", kMaxScripts);
    post.Scripts.assign(scripts.empty() ? 0 : scripts.back().first + 1, TVQScript{});
    for (const auto& [index, text] : scripts)
        post.Scripts[index] = parseScript(text, post.TokenDef.size());
    return true;
}

} // namespace lx
