#pragma once

// Posts tool regions one at a time into a job opened by LXOpenGCodeFile:
// each is turned into user units on its own, so the job never exists whole
// in user units. Writes exactly what converting the regions and calling
// LXPostAndSaveGCode writes; LXCloseGCodeFile closes the file after finish().

#include "lx/lx.h"

#include <filesystem>
#include <memory>

namespace lx {

class TLXJobWriter {
public:
    TLXJobWriter(const std::filesystem::path& fileName, const TVQPostProcessor& post,
                 const TVQLXParameters& pars);
    ~TLXJobWriter();
    TLXJobWriter(const TLXJobWriter&) = delete;
    TLXJobWriter& operator=(const TLXJobWriter&) = delete;

    void post(const TVQRegionInt& region);
    // Draws the filament back and lifts the head; throws when the file could
    // not be written.
    void finish();

private:
    struct State;
    std::unique_ptr<State> f;
};

} // namespace lx
