/*
 * Turns STL bytes into one Mesh or throws MeshFileError with a message for the user. ReadSTLFile
 * loads the whole file and hands it to ReadSTL, which first tests the exact binary size and only
 * then tries the text form. Binary facets are decoded little-endian at fixed offsets, while
 * TextReader walks the text word by word, tracking the line number for its messages. Both paths
 * reject non-finite coordinates, empty results and counts above kMaxMeshTriangles.
 */
#include "print3d/scene/stl_reader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

namespace print3d {
namespace {

// An 80-byte header plus the 4-byte triangle count.
constexpr size_t kHeaderSize = 84;
// A 12-byte normal, three 12-byte vertices and a 2-byte attribute field.
constexpr size_t kFacetSize = 50;
// Text files are read whole; this bounds the memory a hostile file can ask for.
constexpr uintmax_t kMaxFileBytes = uintmax_t{1} << 30;

uint32_t readU32(const char* p) {
    unsigned char b[4];
    std::memcpy(b, p, 4);
    // Assembles the bytes little-endian whatever the host byte order.
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

float readF32(const char* p) {
    const uint32_t bits = readU32(p);
    float f;
    // memcpy reinterprets the bits without aliasing the integer as a float.
    std::memcpy(&f, &bits, 4);
    return f;
}

bool finite(const Vec3f& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Mesh readBinary(std::string_view bytes) {
    // Only reached after IsBinarySTL, so the size already matches n and every facet read stays in
    // bounds.
    const size_t n = readU32(bytes.data() + 80);
    if (n == 0) throw MeshFileError("The STL file holds no triangles.");
    if (n > kMaxMeshTriangles)
        throw MeshFileError("The STL file holds " + std::to_string(n) + " triangles, more than the " +
                            std::to_string(kMaxMeshTriangles) + " that can be loaded.");
    Mesh mesh;
    mesh.positions.reserve(3 * n);
    mesh.indices.reserve(3 * n);
    for (size_t t = 0; t < n; ++t) {
        // Facet t starts at 84 + 50t; for t = 2 that is 184, with its vertices at 196, 208 and
        // 220.
        const char* facet = bytes.data() + kHeaderSize + t * kFacetSize;
        Vec3f v[3];
        for (int k = 0; k < 3; ++k) {
            const char* p = facet + 12 + 12 * k; // the stored normal is not used
            v[k] = {readF32(p), readF32(p + 4), readF32(p + 8)};
            if (!finite(v[k]))
                throw MeshFileError("Triangle " + std::to_string(t + 1) +
                                    " of the STL file has a coordinate that is not a number.");
        }
        mesh.addTriangle(v[0], v[1], v[2]);
    }
    return mesh;
}

// Text STL: "solid name", then facets of "facet normal x y z", "outer loop",
// three "vertex x y z", "endloop", "endfacet", and "endsolid".
class TextReader {
public:
    explicit TextReader(std::string_view text) : fText(text) {}

    Mesh read() {
        expectWord("solid");
        skipLine(); // the name may hold any words, also "facet"
        Mesh mesh;
        for (;;) {
            const std::string_view w = word();
            if (w.empty()) throw error("the file ends before \"endsolid\"");
            if (equals(w, "endsolid")) {
                skipLine();
                // Some writers put several solids into one file.
                const std::string_view next = word();
                // Only the end of the text or another solid may follow; the triangles of every
                // solid go into the same mesh.
                if (next.empty()) break;
                if (!equals(next, "solid")) throw error("\"solid\" expected, found \"" + clip(next) + "\"");
                skipLine();
                continue;
            }
            if (!equals(w, "facet"))
                throw error("\"facet\" or \"endsolid\" expected, found \"" + clip(w) + "\"");
            expectWord("normal");
            // The normal is parsed to check its form, then discarded.
            for (int k = 0; k < 3; ++k)
                number();
            expectWord("outer");
            expectWord("loop");
            Vec3f v[3];
            for (auto& vertex : v) {
                expectWord("vertex");
                vertex = {number(), number(), number()};
            }
            expectWord("endloop");
            expectWord("endfacet");
            // Checked before adding, so the mesh never exceeds kMaxMeshTriangles.
            if (mesh.triangleCount() >= kMaxMeshTriangles)
                throw MeshFileError("The STL file holds more than " + std::to_string(kMaxMeshTriangles) +
                                    " triangles.");
            mesh.addTriangle(v[0], v[1], v[2]);
        }
        if (mesh.triangleCount() == 0) throw MeshFileError("The STL file holds no triangles.");
        return mesh;
    }

private:
    // Only a is lowercased, so b must be given in lowercase; keywords thus match in any letter
    // case.
    static bool equals(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
        return true;
    }
    static std::string clip(std::string_view w) { return std::string(w.substr(0, 40)); }

    MeshFileError error(const std::string& what) const {
        return MeshFileError("The STL file is damaged at line " + std::to_string(fLine) + ": " + what + ".");
    }

    std::string_view word() {
        // fLine counts the newlines skipped here; skipLine stops before its newline, so that one
        // is counted by the next call.
        while (fPos < fText.size() && std::isspace(static_cast<unsigned char>(fText[fPos]))) {
            if (fText[fPos] == '\n') ++fLine;
            ++fPos;
        }
        const size_t start = fPos;
        while (fPos < fText.size() && !std::isspace(static_cast<unsigned char>(fText[fPos])))
            ++fPos;
        // An empty view means the end of the text.
        return fText.substr(start, fPos - start);
    }

    void skipLine() {
        while (fPos < fText.size() && fText[fPos] != '\n')
            ++fPos;
    }

    void expectWord(std::string_view wanted) {
        const std::string_view w = word();
        if (!equals(w, wanted))
            throw error("\"" + std::string(wanted) + "\" expected, found \"" +
                        (w.empty() ? "end of file" : clip(w)) + "\"");
    }

    float number() {
        std::string_view w = word();
        // from_chars rejects a leading '+', so it is stripped first.
        if (!w.empty() && w.front() == '+') w.remove_prefix(1);
        double value = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        // An out-of-range value that still consumed the whole word is a well-formed number too
        // large to hold, reported apart from malformed text.
        if (ec == std::errc::result_out_of_range && end == w.data() + w.size())
            throw error("the coordinate \"" + clip(w) + "\" is not a finite number");
        if (w.empty() || ec != std::errc() || end != w.data() + w.size())
            throw error("number expected, found \"" + clip(w) + "\"");
        const auto f = static_cast<float>(value);
        // from_chars accepts inf and nan, which pass the checks above and are rejected here.
        if (!std::isfinite(f)) throw error("the coordinate \"" + clip(w) + "\" is not a finite number");
        return f;
    }

    std::string_view fText;
    size_t fPos = 0;
    size_t fLine = 1;
};

bool startsWithSolid(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i])))
        ++i;
    // Fewer than five bytes after the whitespace cannot hold the word.
    if (bytes.size() - i < 5) return false;
    for (size_t k = 0; k < 5; ++k)
        if (std::tolower(static_cast<unsigned char>(bytes[i + k])) != "solid"[k]) return false;
    return true;
}

} // namespace

bool IsBinarySTL(std::string_view bytes) {
    if (bytes.size() < kHeaderSize) return false;
    // Read as 64 bits so 50 n cannot overflow; any trailing or missing bytes make the file not
    // binary.
    const uint64_t n = readU32(bytes.data() + 80);
    return bytes.size() == kHeaderSize + kFacetSize * n;
}

Mesh ReadSTL(std::string_view bytes) {
    if (bytes.empty()) throw MeshFileError("The STL file is empty.");
    if (IsBinarySTL(bytes)) return readBinary(bytes);
    // A binary header may begin with "solid" too; text never holds zero bytes.
    const bool text = bytes.substr(0, 4096).find('\0') == std::string_view::npos;
    if (text && startsWithSolid(bytes)) return TextReader(bytes).read();
    // Neither form fits: a file long enough for a header is reported against the count that header
    // gives, e.g. 10 triangles need 584 bytes.
    if (bytes.size() >= kHeaderSize) {
        const uint64_t n = readU32(bytes.data() + 80);
        throw MeshFileError("The STL file is truncated or damaged: its header gives " + std::to_string(n) +
                            " triangles, which need " + std::to_string(kHeaderSize + kFacetSize * n) +
                            " bytes, but the file has " + std::to_string(bytes.size()) + ".");
    }
    throw MeshFileError("The file is too short to be an STL file.");
}

Mesh ReadSTLFile(const std::filesystem::path& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw MeshFileError("Cannot read \"" + path.string() + "\": " + ec.message() + ".");
    // The size is checked before it decides the buffer allocated below.
    if (size > kMaxFileBytes) throw MeshFileError("\"" + path.string() + "\" is too large to load.");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MeshFileError("Cannot open \"" + path.string() + "\".");
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read, for instance when the file shrank after its size was taken, is an error.
    if (in.gcount() != static_cast<std::streamsize>(size))
        throw MeshFileError("Cannot read \"" + path.string() + "\".");
    return ReadSTL(bytes);
}

} // namespace print3d
