// Image-strip buttons, hover and disabled images, the image-shaped button's hit
// area, the button that passes its click on, title colours, and a rendered row
// of buttons.

#include "core/widgets/ButtonZkqButton.h"
#include "core/widgets/ImageShapedButton.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/VqButton.h"
#include "core/widgets/YRButton.h"
#include "core/widgets/YRButtonCell.h"

#include "tests/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The order matters: quarter i of the strip gets colour i, so the colour of a button's image tells
// which state it was cut for. Red is the normal image, green hover and blue on.
const QColor kQuarterColours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };

// A 200 x 40 strip of four coloured quarters.
QImage fourStateStrip()
{
    // A new QImage has uninitialised pixels. The four fills of 50 pixels cover the whole width of
    // 200, so none stays undefined.
    QImage strip(200, 40, QImage::Format_ARGB32);
    for (int i = 0; i < 4; ++i) {
        QPainter painter(&strip);
        painter.fillRect(QRect(i * 50, 0, 50, 40), kQuarterColours[i]);
    }
    return strip;
}

// Reads only the middle pixel, (25, 20) for a 50 x 40 image, which is enough to identify a
// single-coloured quarter. A null pixmap gives an invalid colour, which equals none of the
// quarters.
QColor colourOf(const QPixmap& pixmap)
{
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

// The window is the parent of the buttons that the tests create with new, so it deletes them and
// no test has to.
class ButtonWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(320, 120);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no hover or click is
        // tried on a window that never became active.
        ASSERT_TRUE(widgettest::showActive(&window));
    }
    QWidget window;
};

TEST_F(ButtonWindowTest, AFourStateStripGivesNormalHoverAndOnImages)
{
    auto* button = new YRButton(&window);
    button->setCheckable(true);
    button->setImageForAllState(fourStateStrip());
    button->move(150, 60); // away from where the pointer may be
    button->show();

    // Fatal, because the loop below indexes four images. The strip of 200 pixels is cut into four
    // of 50.
    ASSERT_EQ(button->images().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(button->images()[i].size(), QSize(50, 40)) << i;
        EXPECT_EQ(colourOf(button->images()[i]), kQuarterColours[i]) << i;
    }
    EXPECT_EQ(button->sizeHint(), QSize(50, 40));
    EXPECT_EQ(colourOf(button->currentImage()), QColor(Qt::red));
    widgettest::enter(button);
    EXPECT_EQ(colourOf(button->currentImage()), QColor(Qt::green));
    widgettest::leave(button);
    EXPECT_EQ(colourOf(button->currentImage()), QColor(Qt::red));
    button->setChecked(true);
    EXPECT_EQ(colourOf(button->currentImage()), QColor(Qt::blue));
    // Hover swaps the normal image only: switched on, it still shows the on image.
    widgettest::enter(button);
    // The two getters differ here: image() is the normal image, which hover has replaced with the
    // green one, while currentImage() is the one chosen for the button's state and stays blue as
    // long as it is checked.
    EXPECT_EQ(colourOf(button->image()), QColor(Qt::green));
    EXPECT_EQ(colourOf(button->currentImage()), QColor(Qt::blue));
}

TEST_F(ButtonWindowTest, ATwoStateStripAndPlainImages)
{
    auto* button = new YRButton(&window);
    // Keeps the red and green quarters. After the cut in two, the second half is also what the
    // button shows under the pointer.
    QImage strip = fourStateStrip().copy(0, 0, 100, 40);
    strip.setDevicePixelRatio(2.0); // sized by its pixels, whatever scale it was made for
    button->setImageForOnState(strip);
    ASSERT_EQ(button->images().size(), 2);
    // At a ratio of 2 the strip measures 50 x 20 in logical units, so a cut by those would give 25
    // x 20. Cutting by pixels gives 100 / 2 = 50 by 40.
    EXPECT_EQ(button->images()[1].size(), QSize(50, 40));
    widgettest::enter(button);
    EXPECT_EQ(colourOf(button->currentImage()), QColor(Qt::green));
    widgettest::leave(button);
    EXPECT_EQ(colourOf(button->currentImage()), QColor(Qt::red));

    // Images by name, without a strip: hovering changes nothing.
    auto* play = new YRButton(&window);
    play->setImage(KOVImages::imageNamed(QStringLiteral("Play Off")));
    play->setAlternateImage(KOVImages::imageNamed(QStringLiteral("Pause Off")));
    // Two null images compare equal, so without this check the hover comparison below would pass
    // with nothing loaded.
    ASSERT_FALSE(play->image().isNull());
    const QImage normal = play->image().toImage();
    widgettest::enter(play);
    EXPECT_EQ(play->currentImage().toImage(), normal);
    play->setCheckable(true);
    play->setChecked(true);
    EXPECT_EQ(play->currentImage().toImage(), play->alternateImage().toImage());
}

// Drives the cell without a widget: the flags and image names select the image, and the pixmap
// handed to imageToDraw is the one that comes back when no special image applies.
TEST(YRButtonCellTest, ChoosesHoverDisabledAndFallbackImages)
{
    const QImage play = KOVImages::imageNamed(QStringLiteral("Play Off")).toImage();
    const QImage playHover = KOVImages::imageNamed(QStringLiteral("Play Off Hover")).toImage();
    const QImage playDisable = KOVImages::imageNamed(QStringLiteral("Play Off Disable")).toImage();
    const QImage pauseHover = KOVImages::imageNamed(QStringLiteral("Pause Off Hover")).toImage();
    const QImage audio = KOVImages::imageNamed(QStringLiteral("audio_on")).toImage();
    ASSERT_FALSE(play.isNull());
    ASSERT_FALSE(playHover.isNull());
    ASSERT_FALSE(playDisable.isNull());
    ASSERT_FALSE(audio.isNull());
    // The fallback half of this test depends on this name having no hover image; adding one to the
    // resources would make that half test something else.
    ASSERT_TRUE(KOVImages::imageNamed(QStringLiteral("audio_on Hover")).isNull());

    const QPixmap playPixmap = QPixmap::fromImage(play);
    YRButtonCell cell;
    cell.setImageName(QStringLiteral("Play Off"));
    cell.setAlternateImageName(QStringLiteral("Pause Off"));
    EXPECT_EQ(cell.imageToDraw(playPixmap).toImage(), play);
    cell.setHover(true);
    EXPECT_EQ(cell.imageToDraw(playPixmap).toImage(), playHover);
    cell.setHighlighted(true); // pressed under the mouse
    // Highlighting switches to the alternate name and hover still applies on top, so the result is
    // the hover image of "Pause Off", not that of "Play Off".
    EXPECT_EQ(cell.imageToDraw(playPixmap).toImage(), pauseHover);
    // A disabled button under the mouse shows its hover image.
    cell.setHighlighted(false);
    cell.setEnabled(false);
    EXPECT_EQ(cell.imageToDraw(playPixmap).toImage(), playHover);
    cell.setHover(false);
    // The disabled image appears only once hover is off, which shows that hover is considered
    // before the enabled flag.
    EXPECT_EQ(cell.imageToDraw(playPixmap).toImage(), playDisable);

    // Without "<name> Hover" and "<name> Disable": the image, darkened when disabled.
    const QPixmap audioPixmap = QPixmap::fromImage(audio);
    YRButtonCell plain;
    plain.setImageName(QStringLiteral("audio_on"));
    plain.setHover(true);
    EXPECT_EQ(plain.imageToDraw(audioPixmap).toImage(), audio);
    plain.setHover(false);
    plain.setEnabled(false);
    // QImage comparison also takes the format into account, so both sides are converted to the
    // same one; otherwise the inequality below could hold with no pixel changed.
    const QImage darkened = plain.imageToDraw(audioPixmap).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage original = audio.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(darkened.size(), original.size());
    EXPECT_NE(darkened, original);
    // The tint moved visible pixels towards the tint colour.
    const QPoint centre(original.width() / 2, original.height() / 2);
    const int tint = qGray(QApplication::palette().color(QPalette::Dark).rgb());
    // Compares distances in grey. With a tint of 100, for example, an original of 200 that becomes
    // 160 moves from a distance of 100 to 60. The centre pixel therefore has to be visible and
    // must not already have the tint's grey.
    EXPECT_LT(std::abs(qGray(darkened.pixel(centre)) - tint), std::abs(qGray(original.pixel(centre)) - tint));
    // Only visible pixels are tinted: transparent ones stay transparent.
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            if (qAlpha(original.pixel(x, y)) == 0) {
                // Fatal, so that the first wrong pixel ends the test instead of each one adding a
                // failure.
                ASSERT_EQ(qAlpha(darkened.pixel(x, y)), 0) << x << "," << y;
            }
}

TEST_F(ButtonWindowTest, TheImageShapedButtonTakesClicksOnItsImageOnly)
{
    auto* button = new ImageShapedButton(&window);
    button->setImageName(QStringLiteral("Play Off"));
    // The button is made exactly as large as its image, 32 x 32, so the click positions below are
    // also image positions: (1, 1) is in the corner and (16, 16) in the centre.
    button->setGeometry(QRect(QPoint(150, 60), button->sizeHint()));
    button->show();
    ASSERT_EQ(button->sizeHint(), QSize(32, 32));
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    widgettest::click(button, QPointF(1, 1)); // transparent corner of the round image
    EXPECT_EQ(clicks, 0);
    widgettest::click(button, QPointF(16, 16));
    EXPECT_EQ(clicks, 1);

    // Taken before the pointer enters, so that the last check can prove that leaving brings back
    // the very same image.
    const QImage normal = button->currentImage().toImage();
    widgettest::enter(button);
    EXPECT_TRUE(button->cell().isHover());
    EXPECT_EQ(
        button->currentImage().toImage(), KOVImages::imageNamed(QStringLiteral("Play Off Hover")).toImage());
    widgettest::leave(button);
    EXPECT_FALSE(button->cell().isHover());
    EXPECT_EQ(button->currentImage().toImage(), normal);
}

// Stands in for the view behind a button. It keeps where each press landed, and the callback lets
// a test log the press in one list together with the button's own signal.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<QPoint> presses;
    std::function<void()> onPress;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The position is relative to the receiving widget, so it reveals whether the sender
        // translated the coordinates.
        presses.push_back(event->position().toPoint());
        // Calling an empty std::function throws, and a test may leave this one unset.
        if (onPress)
            onPress();
    }
};

TEST(VqButtonTest, TheViewBehindSeesTheClickAfterTheButton)
{
    PressCounter behind;
    behind.resize(200, 100);
    auto* button = new VqButton(QStringLiteral("Close"), &behind);
    button->setGeometry(20, 30, 80, 24);
    behind.show();
    std::vector<std::string> order;
    QObject::connect(button, &QPushButton::clicked, [&] { order.push_back("button"); });
    behind.onPress = [&] { order.push_back("behind"); };

    widgettest::press(button, QPointF(5, 6));
    // Nothing may be reported yet: a press passed on at once would reach the view behind before
    // the button's clicked signal, which comes with the release.
    EXPECT_TRUE(order.empty());
    widgettest::release(button, QPointF(5, 6));
    ASSERT_EQ(order, (std::vector<std::string> { "button", "behind" }));
    ASSERT_EQ(behind.presses.size(), 1u);
    // The button sits at (20, 30) and was pressed at (5, 6), so the view behind must see (20 + 5,
    // 30 + 6).
    EXPECT_EQ(behind.presses[0], QPoint(25, 36)); // in the coordinates of the view behind
}

TEST(ButtonZkqButtonTest, TitlesTakeTheColour)
{
    const QColor colour = QColor::fromRgbF(0, 0.2, 0.3607843137254902);
    QPushButton push(QStringLiteral("Add"));
    QCheckBox check(QStringLiteral("Enable"));
    ButtonZkqButton::setTitleColor(&push, colour);
    ButtonZkqButton::setTitleColor(&check, Qt::white);
    // The two kinds of button take their title colour from different palette roles, ButtonText for
    // a push button and WindowText for a check box, so each is checked in its own role.
    EXPECT_EQ(push.palette().color(QPalette::Active, QPalette::ButtonText), colour);
    EXPECT_EQ(check.palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(push.text(), "Add");
}

TEST(ButtonRowTest, RendersARowOfButtons)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xef, 0xf0, 0xf1));
    window.setPalette(palette);

    const QImage snapshot(KOVImages::pathForImageNamed(QStringLiteral("Snapshot Strip")));
    const QImage record(KOVImages::pathForImageNamed(QStringLiteral("Record Strip")));
    ASSERT_FALSE(snapshot.isNull());
    ASSERT_FALSE(record.isNull());
    std::vector<QWidget*> hovered;
    // `four` picks how the strip is cut, into four states or into two. Buttons to be shown hovered
    // are only collected here; the hover itself is applied after the window is shown.
    auto addStrip = [&](const QImage& strip, bool four, bool hover, bool on) {
        auto* button = new YRButton;
        button->setCheckable(true);
        if (four)
            button->setImageForAllState(strip);
        else
            button->setImageForOnState(strip);
        // Works only because setCheckable(true) came first: a button that is not checkable ignores
        // setChecked.
        button->setChecked(on);
        // The layout belongs to the window, so adding the button makes the window its parent and
        // owner.
        layout->addWidget(button);
        if (hover)
            hovered.push_back(button);
    };
    addStrip(snapshot, true, false, false);
    addStrip(snapshot, true, true, false);
    addStrip(snapshot, true, false, true);
    addStrip(record, false, false, false);
    addStrip(record, false, true, false);
    auto addShaped = [&](const QString& name, bool hover, bool enabled) {
        auto* button = new ImageShapedButton;
        button->setImageName(name);
        button->setEnabled(enabled);
        layout->addWidget(button);
        if (hover)
            hovered.push_back(button);
    };
    addShaped(QStringLiteral("Play Off"), false, true);
    addShaped(QStringLiteral("Play Off"), true, true);
    addShaped(QStringLiteral("Play Off"), false, false);
    addShaped(QStringLiteral("Pause Off"), true, true);
    addShaped(QStringLiteral("audio_on"), false, true);
    addShaped(QStringLiteral("audio_off"), false, false); // darkened: no "audio_off Disable"
    auto* push = new VqButton(QStringLiteral("Preset"));
    ButtonZkqButton::setTitleColor(push, QColor(0, 51, 92));
    layout->addWidget(push);
    window.move(100, 300); // the pointer is not over it
    ASSERT_TRUE(widgettest::showActive(&window));
    // `hovered` holds plain pointers; they stay valid because the window owns the buttons and
    // outlives this loop.
    for (QWidget* button : hovered)
        widgettest::enter(button);

    const QImage image = window.grab().toImage();
    // An empty result means that the picture was not saved, which fails the test.
    EXPECT_FALSE(widgettest::saveArtifact(image, "button-row").isEmpty());
    // A lower bound: five strip buttons and six image-shaped ones at 32 pixels each make 352.
    // Margins, spacing and the text button come on top and are left out.
    EXPECT_GE(image.width(), 11 * 32);
}

} // namespace
