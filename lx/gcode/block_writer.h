#pragma once

// Writes motion blocks through a post-processor's scripts and tokens.

#include "lx/records/post_processor.h"

#include <initializer_list>
#include <string>
#include <utility>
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

// The values of one block by token value; a handful at most, kept without
// allocating as millions of blocks go through here.
class BlockValues {
public:
    BlockValues(std::initializer_list<std::pair<int32_t, double>> values) {
        for (const auto& [key, value] : values)
            set(key, value);
    }
    void set(int32_t key, double value) {
        for (size_t k = 0; k < fCount; ++k)
            if (fKeys[k] == key) {
                fValues[k] = value;
                return;
            }
        if (fCount < kMax) {
            fKeys[fCount] = key;
            fValues[fCount++] = value;
        }
    }
    const double* find(int32_t key) const {
        for (size_t k = 0; k < fCount; ++k)
            if (fKeys[k] == key) return &fValues[k];
        return nullptr;
    }

private:
    static constexpr size_t kMax = 8;
    int32_t fKeys[kMax] = {};
    double fValues[kMax] = {};
    size_t fCount = 0;
};

class BlockWriter {
public:
    // A post without the needed tokens or scripts gets built-in ones.
    explicit BlockWriter(const TVQPostProcessor& post);

    // One block of the script, or an empty text when the script writes
    // nothing. Values absent from the map are left out of the block.
    std::string block(size_t script, const BlockValues& values);

private:
    std::string format(size_t token, double value) const;

    TVQPostProcessor fPost;
    std::vector<int> fFixedDigits;   // per token: digits of a plain "%1.Nf", else -1
    std::vector<size_t> fAddress;    // per token: index of its address in fModal
    std::vector<std::string> fModal; // last text written per address
};

} // namespace lx::gcode
