// kov-window-snap WINDOW-ID FILE: saves a picture of an X window of the display
// in DISPLAY as a PNG (the whole-program tests' pictures of the client).

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW-ID FILE\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    bool ok = false;
    const WId window = QByteArray(argv[1]).toULongLong(&ok, 0);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!ok || !screen) {
        std::fprintf(stderr, "kov-window-snap: no window %s or no screen\n", argv[1]);
        return 1;
    }
    const QPixmap picture = screen->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "png")) {
        std::fprintf(stderr, "kov-window-snap: no picture of window %s\n", argv[1]);
        return 1;
    }
    return 0;
}
