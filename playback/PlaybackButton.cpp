/*
 * Builds fixed-size image buttons and swaps their pictures; make goes through setImages itself, so
 * the recorded image name matches the shown picture from the start and stays so for every later
 * swap made here.
 */
#include "playback/PlaybackButton.h"

#include "core/widgets/KOVImages.h"
#include "core/widgets/YRButton.h"

YRButton* PlaybackButton::make(
    QWidget* parent, const QString& image, const QString& alternate, const QString& tip)
{
    auto* button = new YRButton(parent);
    setImages(button, image, alternate);
    button->setToolTip(tip);
    button->setFixedSize(32, 32);
    return button;
}

void PlaybackButton::setImages(YRButton* button, const QString& image, const QString& alternate)
{
    button->setImage(KOVImages::imageNamed(image));
    button->setAlternateImage(KOVImages::imageNamed(alternate));
    button->setProperty("kovImage", image);
}
