/*
 * Checks FileHistory's recent-file list. Adding moves a path to the top without duplicates and
 * skips names that are not files. Loading reads one path per line. The menu order is checked after
 * adds and after a load. Saving an empty history is expected to leave an existing file as it was.
 */
#include "../common/QStringPrinter.h"
#include "file_history.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace millora;

namespace {
// Creates an empty file by opening it for writing and returns its full path.
QString Touch(const QTemporaryDir& dir, const QString& name) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    return f.fileName();
}
} // namespace

TEST(FileHistory, StoredPathsMoveToTheTopOnce) {
    QTemporaryDir dir;
    const QString a = Touch(dir, "a.tap"), b = Touch(dir, "b.tap");
    FileHistory h;
    h.add(a, true);
    h.add(b, true);
    // Adding a again moves it ahead of b instead of listing it twice.
    h.add(a, true);
    EXPECT_EQ(h.entries(), QStringList({a, b}));
    EXPECT_EQ(h.menuItems(), QStringList({a, b}));
    h.add(a, true); // already first: nothing changes
    EXPECT_EQ(h.menuItems(), QStringList({a, b}));
    // A path with no file behind it is not added.
    h.add(dir.filePath("missing.tap"), true);
    EXPECT_EQ(h.entries().size(), 2);
}

TEST(FileHistory, LoadBuildsTheMenuAndAnEmptyListKeepsTheFile) {
    QTemporaryDir dir;
    const QString stored = dir.filePath("recentFiles.qzv");
    {
        QFile f(stored);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("/jobs/one.tap\n/jobs/two.tap\n");
    }
    FileHistory h;
    ASSERT_TRUE(h.load(stored));
    EXPECT_EQ(h.entries(), QStringList({"/jobs/one.tap", "/jobs/two.tap"}));
    EXPECT_EQ(h.menuItems(), QStringList({"/jobs/two.tap", "/jobs/one.tap"}));

    FileHistory empty;
    // Saving an empty history writes nothing, so the file still holds the two paths written above.
    ASSERT_TRUE(empty.save(stored));
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("/jobs/one.tap\n/jobs/two.tap\n"));
}

TEST(FileHistory, AShortNameOfAnExistingFileIsKept) {
    QTemporaryDir dir;
    Touch(dir, "a.tap");
    const QString before = QDir::currentPath();
    // Switches the working folder so the short names resolve, and restores it before the checks so
    // a failed expectation cannot leave it changed.
    QDir::setCurrent(dir.path());
    FileHistory h;
    h.add("a.tap", true); // short, but it names a file
    h.add("b.tap", true); // short and missing
    QDir::setCurrent(before);
    EXPECT_EQ(h.entries(), QStringList({"a.tap"}));
}
