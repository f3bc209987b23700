#pragma once

// Writes motion blocks through a post-processor's scripts and tokens.

#include "lx/records/post_processor.h"

#include <map>
#include <string>
#include <vector>

namespace lx::gcode {

// Token values by the Valu selector of a token.
enum TokenValue : int32_t {
    kValueX = 4,
    kValueY = 5,
    kValueZ = 6,
    kValueA = 25,
    kValueB = 26,
    kValueC = 27,
    kValueFeed = 16,
};

enum ScriptIndex : size_t { kScriptFeed = 0, kScriptRapid = 2 };

class BlockWriter {
public:
    // A post without the needed tokens or scripts gets built-in ones.
    explicit BlockWriter(const TVQPostProcessor& post);

    // One block of the script, or an empty text when the script writes
    // nothing. Values absent from the map are left out of the block.
    std::string block(size_t script, const std::map<int32_t, double>& values);

private:
    std::string format(size_t token, double value) const;

    TVQPostProcessor fPost;
    std::vector<int> fFixedDigits;             // per token: digits of a plain "%1.Nf", else -1
    std::map<std::string, std::string> fModal; // last text written per address
};

} // namespace lx::gcode
