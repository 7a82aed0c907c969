#pragma once

// The image buttons of the playback screens and windows: a 32 x 32 YRButton with
// a named image and alternate image, whose current image name is kept in the
// button's "kovImage" property (what tests and diagnostics read). Main thread.

#include <QString>

class QWidget;
class YRButton;

class PlaybackButton {
public:
    static YRButton* make(
        QWidget* parent, const QString& image, const QString& alternate, const QString& tip = {});
    static void setImages(YRButton* button, const QString& image, const QString& alternate);
};
