#pragma once

// The application's images by name, from the images compiled into the program
// (resources/images/<name>.png). Main thread (QPixmap).

#include <QPixmap>
#include <QString>

class KOVImages {
public:
    // The image named `name`, or a null pixmap when there is none.
    static QPixmap imageNamed(const QString& name);
    // The resource path that holds the image named `name`.
    static QString pathForImageNamed(const QString& name);
};
