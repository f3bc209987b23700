// Loading and drawing a long job as the control panel does: read the file's
// lines, the parse pass (header, words, extents), then the drawing pass into
// a picture. Writes its job into a temporary folder.
// Usage: preview_bench [lines]   (default 1,000,000)
#include "file_loading.h"
#include "file_preview.h"
#include "painter_canvas.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A missing or non-numeric argument falls to atoi's 0, which leaves a job of only the header
    // and closing lines.
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath("long.tap");
    {
        // The inner block ends before reading starts, so the stream and file are closed and every
        // line is on disk when ReadJobLines opens the path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return 1;
        QTextStream out(&f);
        // The two opening comment lines carry the material size and origin that the parse pass
        // reads, then inch units, a rapid to the start and the spindle start.
        out << "( X=100, Y= 80, Z= 1 )\n( XY Origin for Material = Bottom Left Corner )\nG20\nG0 X0 Y0 "
               "Z0.1\nM3\n";
        for (int i = 0; i < count; ++i) {
            // X runs 0 to 99.9 in steps of 0.1 and Y rises 0.08 every thousand moves; for example
            // i = 2345 gives X34.5 Y0.16.
            const double x = (i % 1000) * 0.1, y = (i / 1000) * 0.08;
            // Every fiftieth move is a clockwise arc with I0.05 J0, so the drawing pass handles
            // arcs as well as lines.
            if (i % 50 == 0)
                out << "G2 X" << x << " Y" << y << " I0.05 J0\n";
            else
                out << "G1 X" << x << " Y" << y << " Z-0.02 F30\n";
        }
        out << "M5\nM30\n";
    }
    millora::TFilePreview preview;
    TQZV units;
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    // The clock starts before reading, so the total includes decoding the file into lines; a
    // failed read ends the run with exit code 1.
    const QStringList lines = millora::ReadJobLines(path, ok);
    if (!ok) return 1;
    const auto read = std::chrono::steady_clock::now();
    // A failed parse or draw only prints its error text, so timing and the final report still
    // happen.
    if (!preview.Parse(lines, units, {})) std::printf("parse: %s\n", qPrintable(preview.errorText()));
    const auto parsed = std::chrono::steady_clock::now();
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    millora::PainterCanvas canvas(painter);
    millora::PreviewSettings settings;
    if (!preview.Draw(lines, units, settings, canvas, picture.width(), picture.height()))
        std::printf("draw: %s\n", qPrintable(preview.errorText()));
    // Painting on the picture is ended before the clock is read, so the draw time covers all of
    // it.
    painter.end();
    const auto drawn = std::chrono::steady_clock::now();
    auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    rusage usage{};
    // ru_maxrss is the process's peak resident size in kilobytes on Linux, hence the division by
    // 1024 for megabytes.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d lines: read %.2f s, parse %.2f s, draw %.2f s, total %.2f s; peak memory %.0f MB (%s)\n",
                int(lines.size()), seconds(start, read), seconds(read, parsed), seconds(parsed, drawn),
                seconds(start, drawn), usage.ru_maxrss / 1024.0, qPrintable(preview.materialSizeText()));
    return 0;
}
