/*
 * Keeps the library's log in memory. Add stores the very first line apart and appends later lines
 * to a deque trimmed from the front, while Lines and Count read both parts under the same mutex. A
 * static object built at load writes the header line first.
 */
#include "diz/core/library_log.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace diz {

// A bound below 2 is raised to 2, so the first line and at least one recent line always fit.
TLibraryLog::TLibraryLog(size_t maxLines) : fMaxLines(maxLines < 2 ? 2 : maxLines) {}

void TLibraryLog::Add(std::string line) {
    std::lock_guard<std::mutex> lock(fLock);
    if (!fHasFirst) {
        fFirst = std::move(line);
        fHasFirst = true;
        return;
    }
    fRecent.push_back(std::move(line));
    // The +1 counts the first line, so with maxLines 5000 at most 4999 recent lines stay.
    while (fRecent.size() + 1 > fMaxLines)
        fRecent.pop_front();
}

std::vector<std::string> TLibraryLog::Lines() const {
    std::lock_guard<std::mutex> lock(fLock);
    std::vector<std::string> out;
    if (fHasFirst) out.push_back(fFirst);
    out.insert(out.end(), fRecent.begin(), fRecent.end());
    return out;
}

size_t TLibraryLog::Count() const {
    std::lock_guard<std::mutex> lock(fLock);
    return (fHasFirst ? 1 : 0) + fRecent.size();
}

std::string LibraryLogHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream out;
    try {
        out.imbue(std::locale(""));
    } catch (const std::exception&) {
        // An unusable environment locale leaves the classic one.
    }
    out << "DIZ.dll 1.1.22 at " << std::put_time(&local, "%x %X");
    return out.str();
}

namespace {
// Created when the library is loaded, with its first line.
struct LoadedLog {
    TLibraryLog log;
    LoadedLog() { log.Add(LibraryLogHeader()); }
};
LoadedLog gLoadedLog;
} // namespace

TLibraryLog& LibraryLog() {
    return gLoadedLog.log;
}

} // namespace diz
