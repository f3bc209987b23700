/*
 * Runs an import callback in a forked child whose address space and processor time are lowered,
 * and carries its meshes back over a pipe. The child encodes its result as a byte stream tagged
 * 'M' (meshes), 'E' (a MeshFileError's text) or 'X' (any other exception), then exits. The parent
 * reads the pipe to its end, reaps the child, then decodes. A child ended by a signal, an empty
 * answer, an 'X' or a stream that fails to decode all become one message naming the file.
 */
#include "print3d/scene/capped_import.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace print3d {
namespace {

// The child's answer: 'M', the mesh count, then per mesh the position and
// index counts and their data; or 'E' and a message.
void put(std::string& out, const void* data, size_t bytes) {
    out.append(static_cast<const char*>(data), bytes);
}

// Counts go out as raw uint64_t and the vectors as raw bytes; the reader is a fork of the same
// program, so the layout matches. One mesh of 3 positions and 3 indices adds 16 count bytes, 3 *
// sizeof(Vec3f) and 12 index bytes.
std::string encode(const std::vector<Mesh>& meshes) {
    std::string out = "M";
    const uint64_t count = meshes.size();
    put(out, &count, sizeof count);
    for (const Mesh& m : meshes) {
        const uint64_t positions = m.positions.size(), indices = m.indices.size();
        put(out, &positions, sizeof positions);
        put(out, &indices, sizeof indices);
        put(out, m.positions.data(), positions * sizeof(Vec3f));
        put(out, m.indices.data(), indices * sizeof(uint32_t));
    }
    return out;
}

class Decoder {
public:
    // Holds a reference, so bytes must outlive the decoder, and must be non-empty because reading
    // starts past the tag byte.
    explicit Decoder(const std::string& bytes) : fBytes(bytes) {}
    bool take(void* to, size_t bytes) {
        if (fBytes.size() - fPos < bytes) return false;
        std::memcpy(to, fBytes.data() + fPos, bytes);
        fPos += bytes;
        return true;
    }
    bool done() const { return fPos == fBytes.size(); }
    size_t left() const { return fBytes.size() - fPos; }

private:
    const std::string& fBytes;
    size_t fPos = 1;
};

bool decode(const std::string& bytes, std::vector<Mesh>& meshes) {
    Decoder in(bytes);
    uint64_t count = 0;
    // Each mesh needs at least 16 count bytes, so a count above the bytes left cannot be right;
    // checking before resize keeps a corrupt count from allocating.
    if (!in.take(&count, sizeof count) || count > in.left()) return false;
    meshes.resize(count);
    for (Mesh& m : meshes) {
        uint64_t positions = 0, indices = 0;
        if (!in.take(&positions, sizeof positions) || !in.take(&indices, sizeof indices)) return false;
        if (positions > in.left() / sizeof(Vec3f) || indices > in.left() / sizeof(uint32_t)) return false;
        m.positions.resize(positions);
        m.indices.resize(indices);
        if (!in.take(m.positions.data(), positions * sizeof(Vec3f)) ||
            !in.take(m.indices.data(), indices * sizeof(uint32_t)))
            return false;
    }
    return in.done();
}

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // On an error the rest is dropped; the parent then gets a short stream that decode
        // rejects.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

uintmax_t mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    uintmax_t pages = 0;
    statm >> pages;
    // If statm cannot be read, pages stays 0 and the cap is limits.memoryBytes alone.
    return pages * static_cast<uintmax_t>(sysconf(_SC_PAGESIZE));
}

[[noreturn]] void runChild(int fd, const std::function<std::vector<Mesh>()>& import,
                           const TImportLimits& limits) {
    // Lowered only: a cap set from outside stays.
    auto lower = [](int resource, rlim_t cap) {
        rlimit now{};
        getrlimit(resource, &now);
        // Soft and hard limits are both set, so the child cannot raise them again.
        const rlim_t value = std::min(cap, now.rlim_max);
        const rlimit capped{value, value};
        setrlimit(resource, &capped);
    };
    lower(RLIMIT_AS, mappedBytes() + limits.memoryBytes);
    lower(RLIMIT_CPU, limits.cpuSeconds);
    const rlimit noCore{0, 0}; // a child stopped for its time leaves no core file
    setrlimit(RLIMIT_CORE, &noCore);
    std::string answer;
    try {
        answer = encode(import());
    } catch (const MeshFileError& e) {
        answer = std::string("E") + e.what();
    } catch (...) {
        answer.assign(1, 'X'); // out of memory or otherwise broken
    }
    writeAll(fd, answer);
    _exit(0); // none of the parent's exit handlers may run here
}

} // namespace

std::vector<Mesh> RunCappedImport(const std::function<std::vector<Mesh>()>& import,
                                  const TImportLimits& limits, const std::string& fileName) {
    const MeshFileError tooMuch("\"" + fileName +
                                "\" cannot be read: it needs more memory or time than a model may take.");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw MeshFileError("\"" + fileName + "\" cannot be read: " + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        throw MeshFileError("\"" + fileName + "\" cannot be read: " + std::strerror(errno));
    }
    if (child == 0) {
        close(fds[0]);
        runChild(fds[1], import, limits);
    }
    // Read sees end of file only once every write end is closed; with this end left open the loop
    // below would never finish.
    close(fds[1]);
    std::string answer;
    char buffer[65536];
    // Reading everything before waitpid lets a large answer drain; waiting first could leave the
    // child blocked on a full pipe.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || answer.empty() || answer[0] == 'X') throw tooMuch;
    if (answer[0] == 'E') throw MeshFileError(answer.substr(1));
    std::vector<Mesh> meshes;
    if (answer[0] != 'M' || !decode(answer, meshes)) throw tooMuch;
    return meshes;
}

} // namespace print3d
