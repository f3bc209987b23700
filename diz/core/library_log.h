// The library's in-memory log. It exists from load to unload; its first line
// names the library and the load time. It is bounded: the first line stays,
// and only the most recent lines after it are kept. Safe to write from any
// thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace diz {

class TLibraryLog {
public:
    static constexpr size_t kDefaultMaxLines = 5000;

    explicit TLibraryLog(size_t maxLines = kDefaultMaxLines);

    void Add(std::string line);
    std::vector<std::string> Lines() const;
    size_t Count() const;

private:
    mutable std::mutex fLock;
    std::string fFirst;
    bool fHasFirst = false;
    std::deque<std::string> fRecent;
    size_t fMaxLines;
};

// The one log of the library.
TLibraryLog& LibraryLog();

// "DIZ.dll 1.1.22 at " and the current local date and time.
std::string LibraryLogHeader();

} // namespace diz
