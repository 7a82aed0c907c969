#pragma once

// The files of a test's folder, for the panes that save or read a file there: the path of a
// name in the folder, the names of the files it holds (hidden ones included), a file's bytes and
// a file written whole.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace settingstest {

inline QString folderPath(const QTemporaryDir& folder, const QString& name)
{
    return QDir(folder.path()).filePath(name);
}

inline QStringList folderFiles(const QTemporaryDir& folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The file's bytes; none when it cannot be read.
inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file at `path` made to hold `bytes` and nothing else.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace settingstest
