#pragma once

// How G-code text is written: filled by CreatePost, InitDefaultPost and
// LoadPost, read by every G-code writing call.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lx {

using TStringList = std::vector<std::string>;

// One word of a block: its address text, a value selector and the number
// format of the value (one printf conversion, checked when loaded).
struct TVQToken {
    std::string Addres;
    int32_t Valu = 0;
    std::string Form;
    bool Plus = false;
    bool operator==(const TVQToken&) const = default;
};

struct TVQScriptCode {
    int32_t TokenIndex = 0; // -1 stands for the script's command
    bool Modal = false;
    bool operator==(const TVQScriptCode&) const = default;
};

struct TVQScript {
    std::string Command;
    std::vector<TVQScriptCode> Definition;
    bool operator==(const TVQScript&) const = default;
};

inline constexpr int kMiniPostScripts = 6;

struct TVQMiniPost {
    TStringList Header;
    TStringList Footer;
    std::array<TVQScript, kMiniPostScripts> Scripts;
    bool operator==(const TVQMiniPost&) const = default;
};

struct TVQPostProcessor {
    std::string Name;
    std::string Extension;
    std::string ToolConst;
    std::string CommentChar; // opens a comment
    std::string EndComment;  // closes a comment
    bool Decimal = false;
    int32_t GCodeStart = 0;     // first line number
    int32_t GCodeIncrement = 0; // line number step
    bool AppendFile = false;
    bool WriteComment = false;
    int32_t MaxLineNumber = 0;
    TStringList Header;
    TStringList Footer;
    TStringList feedScript;
    TStringList rapidScript;
    std::vector<TVQToken> TokenDef; // indexed by token number
    std::vector<TVQScript> Scripts; // indexed by script number
    TVQMiniPost ToolChange;
    bool operator==(const TVQPostProcessor&) const = default;
};

} // namespace lx
