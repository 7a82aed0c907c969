/*
 * Copies the help page out of the program's Qt resources into the user's cache folder, because a
 * browser cannot open a resource path.
 */
#include "core/shell/HelpPage.h"

#include "platform/foundation/Paths.h"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

// Outside any namespace, as Qt's resource initialisation requires.
static void initHelpResources() { Q_INIT_RESOURCE(help); }

QUrl HelpPage::fileUrl()
{
    // Registers the resources in case they were linked from a static library, where this does not
    // happen by itself; repeating it is harmless.
    initHelpResources();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/kov/help");
    if (!Paths::ensureFolder(folder))
        return {};
    QFile page(QStringLiteral(":/help/TarvexKOV.htm"));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    const QString path = folder + QStringLiteral("/TarvexKOV.htm");
    // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier copy
    // whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page.readAll()) < 0 || !file.commit())
        return {};
    return QUrl::fromLocalFile(path);
}
