// Feeds arbitrary text to the block reader, line by line, the way the
// interpreter does, and also hands each raw line to read_items uncleaned.
// Each byte becomes one UTF-16 character, so plain G-code seeds stay readable
// and characters above "z" are still reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "diz/interp/block_struct.h"
#include "diz/interp/interp_error_texts.h"
#include "diz/interp/interp_reader.h"
#include "diz/interp/parameter_store.h"

namespace {

struct Reader {
    Reader() { reader.Init(); }
    // Back to a fresh interpreter state; cheaper than building a new store.
    void reset() {
        setup.reset();
        setup.percent_flag = 0;
        setup.sequence_number = 0;
        setup.skipping_o = 0;
        setup.defining_sub = 0;
        setup.sub_repeat = 0;
        setup.test_value = 0;
        block = diz::blockStruct();
    }
    diz::TReaderSetup setup;
    diz::TInterpReader reader{setup};
    diz::blockStruct block;
    diz::TLineBuffer line{};
    diz::TLineBuffer raw{};
};

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Keeps the O-word state the reader looks at moving the way the interpreter
// would move it, so the defining and skipping paths are reached too.
void follow_o_words(diz::TReaderSetup& setup, const diz::blockStruct& block) {
    switch (block.o_type) {
    case diz::O_sub:
        setup.defining_sub = 1;
        break;
    case diz::O_endsub:
        setup.defining_sub = 0;
        break;
    case diz::O_if:
        setup.skipping_o = setup.test_value == 0 ? block.o_number : 0;
        break;
    case diz::O_endif:
        setup.skipping_o = 0;
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Reader r;
    r.reset();
    std::size_t start = 0;
    while (start <= size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n')
            ++end;
        // The line keeps its line feed, as a file line handed over whole would.
        std::u16string text(data + start, data + (end < size ? end + 1 : end));
        start = end + 1;

        int length = -1;
        int rc = r.reader.read_text(text.c_str(), r.line, r.raw, length);
        check(rc == 0 || rc == 2 || (rc > 3 && rc < diz::kInterpErrorTextCount));
        if (rc == 0 || rc == 2) {
            check(length >= 0 && length < diz::kLineBufferLength);
            diz::clear_block(r.block);
            rc = r.reader.read_items(r.block, r.line.data(), r.setup);
            check(rc == -1 || rc == 0 || (rc > 3 && rc < diz::kInterpErrorTextCount));
            (void)diz::interp_error_text(rc).size();
            if (rc == 0) {
                follow_o_words(r.setup, r.block);
                r.setup.apply_pending();
            }
        }
        check(r.setup.total_user_pars >= diz::kNamedParameterBase &&
              r.setup.total_user_pars <= diz::kLastParameterSlot);

        diz::blockStruct uncleaned;
        r.reader.read_items(uncleaned, text, r.setup);
        r.setup.clear_pending();
    }
    return 0;
}
