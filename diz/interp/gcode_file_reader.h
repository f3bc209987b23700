// Reads a G-code file one line at a time, so that memory stays near the size
// of one line whatever the size of the file.
#pragma once

#include <cstddef>
#include <string>

namespace diz {

class TGCodeFileReader {
public:
    enum class TOpen { Ok, NotFound, NotRegularFile };

    TGCodeFileReader() = default;
    ~TGCodeFileReader();
    TGCodeFileReader(const TGCodeFileReader&) = delete;
    TGCodeFileReader& operator=(const TGCodeFileReader&) = delete;

    // Only regular files open: a FIFO, device or folder could block or never end.
    TOpen Open(const std::string& path);

    // The next line, decoded as UTF-8 when it is valid UTF-8, else as
    // Windows-1252; a UTF-8 byte-order mark and carriage returns are dropped. A line longer than
    // kMaxLineBytes keeps only its start, which is still too long for a block. False at the end of the file
    // or after a read error (Failed).
    bool Next(std::u16string& line);
    // The line just read held a NUL byte (text that is not 8-bit, such as UTF-16).
    bool LineHasNul() const { return fNul; }
    bool Failed() const { return fFailed; }

    static constexpr std::size_t kMaxLineBytes = 1024;

private:
    int fFd = -1;
    char fBuffer[65536];
    std::size_t fPos = 0, fEnd = 0;
    bool fEof = false, fFailed = false, fNul = false;
    bool fill();
};

} // namespace diz
