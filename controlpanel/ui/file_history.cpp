/*
 * Keeps two lists of paths, the stored list and the menu items, and reads and writes the stored
 * list as a text file with one path a line.
 */
#include "file_history.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace millora {

void FileHistory::add(const QString& path, bool store) {
    if (path.isEmpty()) return;
    if (store) {
        if (!QFileInfo(path).isFile()) return;
        // A path that is already first is ignored, so the menu gains no duplicate item.
        if (!entries_.isEmpty() && entries_.first() == path) return;
        entries_.removeAll(path);
        menu_.removeAll(path);
        entries_.prepend(path);
    }
    menu_.prepend(path);
}

bool FileHistory::load(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty()) continue;
        entries_.append(line);
        // Each loaded line is prepended to the menu, so the file's last line ends on top.
        add(line, false);
    }
    return true;
}

bool FileHistory::save(const QString& fileName) const {
    if (entries_.isEmpty()) return true;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old list in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    for (const QString& entry : entries_)
        out << entry << '\n';
    out.flush();
    return file.commit();
}

} // namespace millora
