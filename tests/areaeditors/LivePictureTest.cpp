// The editors over a live picture under the test X server: a simulated camera's
// streams through the real gateway into real media-engine ports, run by a stand-in for
// the grid's port table (and once by the live view's own grid). The editor attaches to
// the main stream first, draws the moving picture, stays black for a channel that is not
// played, detaches once on every way out, and is never called once it is gone.

#include "tests/areaeditors/AreaEditorSupport.h"
#include "tests/areaeditors/GridPortStandIn.h"
#include "tests/liveview/LiveViewSimulatorFixture.h"

#include "settings/camera/editors/AmbaDetectionAreaEditWindowController.h"
#include "settings/camera/editors/AreaEditView.h"
#include "settings/camera/editors/HsDetectionAreaEditWindowController.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"
#include "settings/camera/editors/PrivacyCoverEditWindowController.h"

#include "liveview/PlayInfoNode.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <functional>
#include <memory>

using namespace areaedittest;
using namespace lvtest;

namespace {

// The share of sampled pixels of the picture that are not black.
double litShare(const QImage& image)
{
    int lit = 0, all = 0;
    for (int y = 4; y < image.height() - 4; y += 9)
        for (int x = 4; x < image.width() - 4; x += 9, ++all)
            lit += isDark(image.pixelColor(x, y)) ? 0 : 1;
    return all ? double(lit) / all : 0;
}

OsdMaskArea fourMasks()
{
    OsdMaskArea a {};
    const std::int32_t corners[4][4] = { { 500, 500, 2000, 2000 }, { 2500, 500, 4000, 2000 },
        { 5000, 500, 6500, 2000 }, { 500, 6000, 9000, 9500 } };
    for (int i = 0; i < 4; ++i)
        a.x1[i] = corners[i][0], a.y1[i] = corners[i][1], a.x2[i] = corners[i][2], a.y2[i] = corners[i][3];
    return a;
}

MotionDetectConfig1 threeZones()
{
    MotionDetectConfig1 c {};
    const std::int32_t zones[3][4]
        = { { 500, 500, 3000, 3000 }, { 4000, 4000, 2000, 2000 }, { 7000, 1000, 2500, 2500 } };
    for (int i = 0; i < 3; ++i)
        c.x[i] = zones[i][0], c.y[i] = zones[i][1], c.width[i] = zones[i][2], c.height[i] = zones[i][3],
        c.valid[i] = 1, c.sensitivity[i] = 3;
    return c;
}

class LivePicture : public LiveViewSimulatorFixture {
protected:
    void SetUp() override
    {
        LiveViewSimulatorFixture::SetUp();
        standIn = std::make_unique<GridPortStandIn>();
        gateway->addObserver(standIn.get());
    }
    void TearDown() override
    {
        gateway->removeObserver(standIn.get());
        standIn.reset();
        LiveViewSimulatorFixture::TearDown();
    }

    int doorId() const { return channelOf(door)->uniqueId; }
    // The door camera in both streams on ports of the stand-in, the sub stream's port first.
    void playDoorInBothStreams()
    {
        subPort = standIn->startPort(doorId(), NET_STREAM_SUB);
        mainPort = standIn->startPort(doorId(), NET_STREAM_MAIN);
        ASSERT_NE(subPort, AVPLAY_NO_PORT);
        ASSERT_NE(mainPort, AVPLAY_NO_PORT);
        ASSERT_TRUE(openStream(door, 0, NET_STREAM_MAIN));
        ASSERT_TRUE(openStream(door, 0, NET_STREAM_SUB));
    }
    // Waits until the editor's picture was drawn `more` more times.
    static bool drawnAgain(LivePictureDialog& editor, int more = 5)
    {
        const int from = editor.pictureLayer()->displayCount();
        return kovtest::waitUntil(
            [&] { return editor.pictureLayer()->displayCount() >= from + more; }, std::chrono::seconds(20));
    }

    std::unique_ptr<GridPortStandIn> standIn;
    int mainPort = AVPLAY_NO_PORT;
    int subPort = AVPLAY_NO_PORT;
};

// Each editor over the door's live picture: attached to the main stream, the picture lit and
// moving, and the overlay drawn over it.
TEST_F(LivePicture, EditorsAttachToTheMainStreamAndDrawTheMovingPicture)
{
    playDoorInBothStreams();
    struct Editor {
        const char* artifact;
        std::function<std::unique_ptr<LivePictureDialog>()> make;
        std::function<void(LivePictureDialog&)> edit;
    };
    const Editor editors[] = {
        { "privacy-editor-four-masks-over-live-picture",
            [&] {
                return std::make_unique<PrivacyCoverEditWindowController>(
                    QStringLiteral("PrivacyCoverEditWindowController"), doorId(), fourMasks());
            },
            [](LivePictureDialog&) {} },
        { "rectangle-editor-three-zones-one-selected-over-live-picture",
            [&] {
                return std::make_unique<AmbaDetectionAreaEditWindowController>(
                    QStringLiteral("AmbaDetectionAreaEditWindowController"), doorId(), threeZones());
            },
            [](LivePictureDialog& e) {
                static_cast<AmbaDetectionAreaEditWindowController&>(e)
                    .privacyCoverEditView()
                    ->selectAreaAtIndex(1);
            } },
        { "grid-editor-marked-cells-drag-over-live-picture",
            [&] {
                MotionDetectConfig grid {};
                grid.areas[0] = 0x3FF;
                grid.areas[6] = 0x055;
                return std::make_unique<HsDetectionAreaEditWindowController>(
                    QStringLiteral("HsDetectionAreasEditWindowController"), doorId(), grid);
            },
            [](LivePictureDialog& e) {
                AreaEditView* view = static_cast<HsDetectionAreaEditWindowController&>(e).areaEditView();
                widgettest::press(view, { 150, 80 });
                widgettest::move(view, { 330, 170 }, true);
            } },
    };
    for (const auto& e : editors) {
        auto editor = e.make();
        ASSERT_TRUE(showEditor(*editor));
        EXPECT_EQ(editor->port(), mainPort) << e.artifact << ": the main stream first";
        EXPECT_EQ(editor->streamType(), NET_STREAM_MAIN) << e.artifact;
        ASSERT_TRUE(drawnAgain(*editor)) << e.artifact;
        const QImage first = editor->pictureLayer()->grabFramebuffer();
        EXPECT_GT(litShare(first), 0.5) << e.artifact << ": the live picture";
        const int clip = clipIndexOfPort(mainPort);
        ASSERT_TRUE(
            kovtest::waitUntil([&] { return clipIndexOfPort(mainPort) != clip; }, std::chrono::seconds(20)));
        ASSERT_TRUE(drawnAgain(*editor, 2));
        EXPECT_NE(editor->pictureLayer()->grabFramebuffer(), first)
            << e.artifact << ": the picture follows the stream";
        e.edit(*editor);
        widgettest::saveArtifact(editorPicture(*editor), QString::fromLatin1(e.artifact));
        // What the window shows on the X server: the overlay's bounds frame over the picture. The
        // display is shared with other test programs, whose windows may lie on top for a moment.
        const QPoint origin = editor->pictureLayer()->mapTo(editor.get(), QPoint(0, 0));
        QImage onScreen;
        EXPECT_TRUE(kovtest::waitUntil([&] {
            editor->raise();
            onScreen = editor->screen()->grabWindow(editor->winId()).toImage();
            return onScreen.pixelColor(origin + QPoint(0, 200)) == QColor(Qt::yellow);
        })) << e.artifact;
        widgettest::saveArtifact(onScreen, QString::fromLatin1(e.artifact) + QStringLiteral("-window"));
        editor->done(1);
        EXPECT_EQ(editor->port(), AVPLAY_NO_PORT) << e.artifact;
        EXPECT_TRUE(standIn->viewsOn(GridPortStandIn::keyFor(doorId(), 0)).empty()) << e.artifact;
    }
}

TEST_F(LivePicture, AChannelThatIsNotPlayedStaysBlackAndEditingWorks)
{
    playDoorInBothStreams();
    PrivacyCoverEditWindowController editor(
        QStringLiteral("PrivacyCoverEditWindowController"), channelOf(hall)->uniqueId, OsdMaskArea {});
    ASSERT_TRUE(showEditor(editor));
    EXPECT_EQ(standIn->attaches.load(), 1);
    EXPECT_EQ(editor.port(), AVPLAY_NO_PORT);
    dragOn(editor.privacyCoverEditView(), { 0, 0 }, { 640, 360 });
    const QImage picture = editorPicture(editor);
    widgettest::saveArtifact(picture, QStringLiteral("privacy-editor-channel-not-played"));
    EXPECT_TRUE(isDark(editor.pictureLayer()->grabFramebuffer().pixelColor(320, 180))) << "black";
    editor.doneButton()->click();
    EXPECT_EQ(editor.areas().x1[0], 0);
    EXPECT_EQ(editor.areas().y1[0], -40);
    EXPECT_EQ(editor.areas().x2[0], 10025);
    EXPECT_EQ(editor.areas().y2[0], 10000);
    EXPECT_EQ(standIn->detaches.load(), 1);
}

// Done, Cancel, Escape, the window's close button and the editor's destruction: one detach each,
// the port given back, and none more when the editor then goes.
TEST_F(LivePicture, EveryWayOutDetachesOnce)
{
    playDoorInBothStreams();
    const struct {
        const char* what;
        std::function<void(AmbaDetectionAreaEditWindowController&)> end;
        bool destroys;
    } ways[] = {
        { "Done", [](auto& e) { e.doneButton()->click(); }, false },
        { "Cancel", [](auto& e) { e.cancelButton()->click(); }, false },
        { "Escape",
            [](auto& e) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&e, &escape);
            },
            false },
        { "the close button", [](auto& e) { e.close(); }, false },
        { "destruction", [](auto&) {}, true },
    };
    for (const auto& way : ways) {
        const int detachesBefore = standIn->detaches.load();
        auto editor = std::make_unique<AmbaDetectionAreaEditWindowController>(
            QStringLiteral("AmbaDetectionAreaEditWindowController"), doorId(), threeZones());
        ASSERT_TRUE(showEditor(*editor));
        ASSERT_EQ(editor->port(), mainPort) << way.what;
        ASSERT_TRUE(drawnAgain(*editor, 2)) << way.what;
        way.end(*editor);
        if (!way.destroys) {
            EXPECT_FALSE(editor->isVisible()) << way.what;
            EXPECT_EQ(editor->port(), AVPLAY_NO_PORT) << way.what;
            EXPECT_EQ(standIn->detaches.load(), detachesBefore + 1) << way.what;
        }
        editor.reset();
        EXPECT_EQ(standIn->detaches.load(), detachesBefore + 1) << way.what << ", then destroyed";
        EXPECT_TRUE(standIn->viewsOn(GridPortStandIn::keyFor(doorId(), 0)).empty()) << way.what;
    }
}

// Pictures keep coming while an editor on their port is destroyed: the port's later pictures
// reach no editor (the sanitizer would see a call into the one that is gone).
TEST_F(LivePicture, FramesKeepArrivingWhileAnEditorIsDestroyed)
{
    playDoorInBothStreams();
    for (int round = 0; round < 3; ++round) {
        auto editor = std::make_unique<PrivacyCoverEditWindowController>(
            QStringLiteral("PrivacyCoverEditWindowController"), doorId(), fourMasks());
        ASSERT_TRUE(showEditor(*editor));
        ASSERT_TRUE(drawnAgain(*editor, 3));
        editor.reset();
    }
    const int rendersAfter = standIn->renders.load();
    const int clip = clipIndexOfPort(mainPort);
    ASSERT_TRUE(
        kovtest::waitUntil([&] { return clipIndexOfPort(mainPort) != clip; }, std::chrono::seconds(20)));
    QCoreApplication::processEvents();
    EXPECT_EQ(standIn->renders.load(), rendersAfter) << "no render call after the editors went";
}

// The live view's own grid: the door on cell 0 in the main stream, the editor on the cell's port.
TEST_F(LivePicture, AnEditorDrawsFromThePortOfTheLiveViewsGrid)
{
    gateway->removeObserver(standIn.get());
    standIn.reset();
    MultyVideoViewsManager& grid = liveGridOnGateway(4);
    ASSERT_TRUE(play(grid, 0, door));
    const QString key = PlayInfoNode::keyFor(doorId(), NET_STREAM_MAIN);
    {
        PrivacyCoverEditWindowController editor(
            QStringLiteral("PrivacyCoverEditWindowController"), doorId(), fourMasks());
        ASSERT_TRUE(showEditor(editor));
        EXPECT_EQ(editor.port(), grid.cell(0)->port());
        EXPECT_EQ(grid.viewsOnKey(key).size(), 2u);
        ASSERT_TRUE(drawnAgain(editor));
        EXPECT_GT(litShare(editor.pictureLayer()->grabFramebuffer()), 0.5);
        editor.doneButton()->click();
        EXPECT_EQ(editor.port(), AVPLAY_NO_PORT);
        EXPECT_EQ(grid.viewsOnKey(key).size(), 1u) << "the cell only";
    }
    {
        // Gone while attached: dropped from the port, and the cell goes on drawing.
        auto editor = std::make_unique<HsDetectionAreaEditWindowController>(
            QStringLiteral("HsDetectionAreasEditWindowController"), doorId(), MotionDetectConfig {});
        ASSERT_TRUE(showEditor(*editor));
        ASSERT_TRUE(drawnAgain(*editor, 2));
        editor.reset();
        EXPECT_EQ(grid.viewsOnKey(key).size(), 1u);
    }
}

} // namespace
