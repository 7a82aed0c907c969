#include "platform/host/LoginItem.h"

#include "platform/foundation/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString entryPath()
{
    const QString folder = Paths::autostart();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/kov.desktop");
}

// The Exec value of a desktop entry: the program quoted, with the characters
// that are special inside quotes escaped, then backslashes doubled for the
// entry's own string escaping.
QString execValue(const QString& executable)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A "%" would be read as a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

} // namespace

bool LoginItem::setEnabled(bool enabled, const QString& executable)
{
    const QString path = entryPath();
    if (path.isEmpty())
        return false;
    if (!enabled)
        return !QFileInfo::exists(path) || QFile::remove(path);

    const QString program = executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable;
    // A line end would start a new key of the entry.
    if (program.isEmpty() || program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r')))
        return false;
    if (!Paths::ensureFolder(Paths::autostart()))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=KOV\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(program));
    QSaveFile file(path);
    // Unbuffered, so that a failed write is seen before commit() renames the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool LoginItem::isEnabled()
{
    const QString path = entryPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}
