#include "core/widgets/KOVImages.h"

#include <QFile>

// The images live in the core library's resources; a static library keeps them only
// when something calls their initialiser.
static void initImageResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    (void)done;
}

QString KOVImages::pathForImageNamed(const QString& name)
{
    initImageResources();
    return QStringLiteral(":/images/%1.png").arg(name);
}

QPixmap KOVImages::imageNamed(const QString& name)
{
    // A name is a file name inside the image folder, never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QString path = pathForImageNamed(name);
    if (!QFile::exists(path))
        return {};
    return QPixmap(path);
}
