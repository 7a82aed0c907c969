/*
 * Empties the three output folders on construction, then writes each input to a path built from
 * the root, a target and a name. Nothing is thrown on failure: the message goes to stderr and one
 * flag is cleared, so a run goes on to its end and the seed program turns the flag into its exit
 * code.
 */
#include "fuzz/seeds/SeedOutput.h"

#include <QDir>
#include <QFile>

#include <cstdio>

SeedOutput::SeedOutput(const QString& root)
    : m_root(root)
{
    for (const char* folder : { "seeds", "regressions", "scratch" }) {
        QDir dir(root + u'/' + QLatin1String(folder));
        if (dir.exists() && !dir.removeRecursively())
            failed(QStringLiteral("cannot empty %1").arg(dir.path()));
    }
}

void SeedOutput::failed(const QString& what)
{
    std::fprintf(stderr, "kov fuzz seeds: %s\n", what.toLocal8Bit().constData());
    m_ok = false;
}

void SeedOutput::write(const QString& path, const QByteArray& bytes)
{
    // QFile does not create missing folders, so the path up to its last slash is made first.
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        failed(QStringLiteral("cannot write %1").arg(path));
}

void SeedOutput::seed(const char* target, const QString& name, const QByteArray& bytes)
{
    write(m_root + QStringLiteral("/seeds/") + QLatin1String(target) + u'/' + name, bytes);
}

void SeedOutput::seed(const char* target, const QString& name, const std::vector<uint8_t>& bytes)
{
    seed(target, name, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

void SeedOutput::regression(const char* target, const char* fault, const QByteArray& bytes)
{
    write(m_root + QStringLiteral("/regressions/") + QLatin1String(target) + u'/' + QLatin1String(fault),
        bytes);
}

QString SeedOutput::scratch(const QString& name) const
{
    const QString path = m_root + QStringLiteral("/scratch/") + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}
