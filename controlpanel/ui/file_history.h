#pragma once

#include <QString>
#include <QStringList>

namespace millora {

// A list of file paths with its menu: favourites or recently opened files.
// The list keeps the most recently added path first; the menu gets one item
// per path, newest on top.
class FileHistory {
public:
    // Adds a path: at the top of the menu, and with store set also at the
    // top of the list (moving an older equal entry, and its menu item, up).
    // A stored path must name an existing file.
    void add(const QString& path, bool store);

    // Reads a stored list (one path a line) and builds the menu from it,
    // first line first, without storing the entries again. False when the
    // file is missing.
    bool load(const QString& fileName);
    // Writes the list when it has entries; an empty list leaves the file as
    // it is.
    bool save(const QString& fileName) const;

    const QStringList& entries() const { return entries_; }
    const QStringList& menuItems() const { return menu_; }

private:
    QStringList entries_;
    QStringList menu_;
};

} // namespace millora
