#pragma once

// The diagnostic lines of the preferences window and its scenes: one line on standard
// error (the console log), written whole. Any thread.

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace PreferenceLog {

inline void line(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace PreferenceLog
