#pragma once

// The text the control panel hands the print control window: a command
// whose part behind "path=" names a file to open.

#include <QString>

namespace print3d {

struct THandOffText {
    QString FMsg;  // the whole text, trimmed
    QString FCmd;  // from "path=" to the end
    QString FFile; // behind "path="
    QString FPath; // the folder of FFile
    // True when FFile is long enough to name a file.
    bool opensFile() const { return FFile.size() > 4; }
};

THandOffText ParseHandOffText(const QString& text);

// Files the converter turns into a mesh first; the ending compares without
// regard to case.
bool IsDigitizerFile(const QString& fileName);

} // namespace print3d
