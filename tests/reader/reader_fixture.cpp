/*
 * Feeds ASCII lines through the reader as the interpreter does: cleaning first, then parsing into
 * a freshly cleared block only when cleaning succeeds.
 */
#include "reader_fixture.h"

namespace diz::test {

ReaderFixture::ReaderFixture() {
    reader.Init();
}

int ReaderFixture::read_text(const std::string& text) {
    const std::u16string source = u16(text);
    return reader.read_text(source.c_str(), line, raw, lineLength);
}

int ReaderFixture::read(const std::string& text) {
    const int rc = read_text(text);
    if (rc != 0) return rc;
    clear_block(block);
    return reader.read_items(block, line.data(), setup);
}

} // namespace diz::test
