// A per-process temporary folder, removed with its contents at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace diz::test {

// Creates a unique directory under TMPDIR, or /tmp when TMPDIR is unset or empty. mkdtemp fills in
// the XXXXXX of a writable NUL-terminated copy. If creation fails, fPath stays empty: nothing is
// removed later, and operator/ gives "/name".
class TTempFolder {
public:
    TTempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/diz-usb-test-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) fPath = buf.data();
    }
    ~TTempFolder() {
        std::error_code ec;
        if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
    }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

} // namespace diz::test
