/*
 * Fills a recording's begin and end together from its file name, unless either is already set.
 */
#include "libplay/recording/RFile.h"

#include "core/helpers/KOVVideoFileName.h"

#include <QFileInfo>

void RFile::cache()
{
    if (begin.isValid() || end.isValid())
        return;
    int type = 0;
    QDateTime b;
    QDateTime e;
    if (!KOVVideoFileName::getVideoType(QFileInfo(url).fileName(), &type, &b, &e))
        return;
    begin = b;
    end = e;
}
