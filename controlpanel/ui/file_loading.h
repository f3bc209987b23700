#pragma once

// What a path handed to the panel is: nothing to load, a missing file, a
// picture for the laser converter, or a G-code job.

#include <QString>
#include <QStringList>

namespace millora {

enum class LoadKind { None, Missing, Picture, GCode };

// Empty paths load nothing; every other path is tested for existence, and
// pictures are told by their whole extension in any case.
LoadKind ClassifyLoadPath(const QString& path);
bool IsPictureFileName(const QString& path);

// The lines of a text file (LF or CR LF), read in one go; ok is false when
// it cannot be read.
QStringList ReadJobLines(const QString& path, bool& ok);

} // namespace millora
