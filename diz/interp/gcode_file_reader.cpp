/*
 * Reads a file line by line through one fixed buffer. Open accepts only a regular file and keeps
 * its descriptor. fill loads the next chunk with read, and Next takes bytes up to each newline and
 * decodes them with decode_gcode_bytes. The buffer position and the end and failure flags carry
 * over between calls, so a line may span refills.
 */
#include "diz/interp/gcode_file_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diz/interp/gcode_file_text.h"

namespace diz {

TGCodeFileReader::~TGCodeFileReader() {
    if (fFd >= 0) ::close(fFd);
}

TGCodeFileReader::TOpen TGCodeFileReader::Open(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return TOpen::NotFound;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return TOpen::NotRegularFile;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Once the file is known to be regular, reads go back to blocking.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fFd = fd;
    return TOpen::Ok;
}

bool TGCodeFileReader::fill() {
    if (fEof || fFailed || fFd < 0) return false;
    for (;;) {
        const ssize_t n = ::read(fFd, fBuffer, sizeof fBuffer);
        if (n > 0) {
            fPos = 0;
            fEnd = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            fEof = true;
            return false;
        }
        // A read interrupted by a signal is retried. Any other error sets fFailed, which stops all
        // later reads.
        if (errno == EINTR) continue;
        fFailed = true;
        return false;
    }
}

bool TGCodeFileReader::Next(std::u16string& line) {
    std::string bytes;
    bool any = false, ended = false;
    fNul = false;
    while (!ended) {
        // A failed refill ends the line early, leaving the bytes gathered so far.
        if (fPos == fEnd && !fill()) break;
        any = true;
        while (fPos < fEnd) {
            const char c = fBuffer[fPos++];
            if (c == '\n') {
                ended = true;
                break;
            }
            if (c == '\r') continue;
            if (c == '\0') fNul = true;
            // Bytes past the limit are still consumed and dropped, so the next call starts at the
            // following line.
            if (bytes.size() < kMaxLineBytes) bytes.push_back(c);
        }
    }
    // A last line without a newline still counts. An empty unterminated remainder at end of file
    // does not, unless it held a NUL.
    if (fFailed || (!any && !ended) || (!ended && bytes.empty() && !fNul)) return false;
    line = decode_gcode_bytes(bytes); // drops a byte-order mark
    return true;
}

} // namespace diz
