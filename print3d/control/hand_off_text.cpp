/*
 * Splits the hand-off text into the trimmed message, the part from "path=" onwards, the file
 * behind it and that file's folder, and recognises digitizer files by their ending.
 */
#include "print3d/control/hand_off_text.h"

#include "common/core/StringUtilities.h"

#include <QFileInfo>

namespace print3d {

THandOffText ParseHandOffText(const QString& text) {
    THandOffText t;
    t.FMsg = text.trimmed();
    // This check ignores letter case. Without "path=", only FMsg is set, so opensFile() is false.
    if (!t.FMsg.toLower().contains("path=")) return t;
    t.FCmd = CopyFromKey(t.FMsg, "path=", 0);
    t.FFile = ExtractBetween(t.FCmd, "path=", QString(), true);
    if (!t.FFile.isEmpty()) t.FPath = QFileInfo(t.FFile).path();
    return t;
}

bool IsDigitizerFile(const QString& fileName) {
    return fileName.endsWith(".dzk", Qt::CaseInsensitive) || fileName.endsWith(".txt", Qt::CaseInsensitive);
}

} // namespace print3d
