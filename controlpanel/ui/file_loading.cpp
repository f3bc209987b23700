/*
 * Classifies a path handed to the panel and reads a job file into lines; pictures are recognised
 * by a fixed list of extensions.
 */
#include "file_loading.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace millora {

bool IsPictureFileName(const QString& path) {
    static const QStringList kPictures{"gif", "jpg",  "jpeg", "png", "bmp",
                                       "tif", "tiff", "ico",  "emf", "wmf"};
    return kPictures.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

LoadKind ClassifyLoadPath(const QString& path) {
    if (path.trimmed().isEmpty()) return LoadKind::None;
    if (!QFileInfo(path).isFile()) return LoadKind::Missing;
    return IsPictureFileName(path) ? LoadKind::Picture : LoadKind::GCode;
}

QStringList ReadJobLines(const QString& path, bool& ok) {
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    if (!ok) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // split leaves an empty last item after a final newline; dropping it keeps "G0\nG1\n" at two
    // lines. Chopping the CR from each line makes CR LF files read the same.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

} // namespace millora
