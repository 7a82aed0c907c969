/*
 * Prints an unregistered class name to stderr as UTF-8, flushing at once.
 */
#include "core/app/ClassRegistry.h"

#include <QByteArray>

#include <cstdio>

void ClassRegistryLog::unknownClass(const QString& name)
{
    const QByteArray text = name.toUtf8();
    std::fprintf(stderr, "No class is registered under \"%s\"\n", text.constData());
    std::fflush(stderr);
}
