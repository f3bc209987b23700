// Texts of the interface result codes, as the status record reports them.
#pragma once

namespace diz {

// The text of codes 1..13 and 999; null for any other code (0 writes no text).
const char* ResultCodeText(int code);

} // namespace diz
