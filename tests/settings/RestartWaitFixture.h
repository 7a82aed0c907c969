#pragma once

// The recorder pane fixture for the panes that run the restart wait: a short tick, a quick
// simulated restart and upgrade, a folder for the files a test chooses, and no wait (or probe)
// left behind when a test ends.

#include "settings/recorder/NVRRestartWait.h"
#include "tests/settings/RecorderPaneFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace settingstest {

class RestartWaitFixture : public RecorderPaneFixture {
protected:
    // The recorder of the device set whose restarts the tests wait for.
    virtual size_t restartingRecorder() const { return kRecorder; }

    void SetUp() override
    {
        RecorderPaneFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        NVRRestartWait::setTick(std::chrono::milliseconds(2));
        simulated(restartingRecorder()).setRestartTime(std::chrono::milliseconds(150));
        simulated(restartingRecorder()).setUpgradeTime(std::chrono::milliseconds(0));
    }
    void TearDown() override
    {
        EXPECT_TRUE(
            kovtest::waitUntil([] { return NVRRestartWait::running() == 0; }, std::chrono::seconds(30)));
        NVRRestartWait::setProbe({});
        NVRRestartWait::setTick(NVRRestartWait::kTick);
        RecorderPaneFixture::TearDown();
    }

    // A file of `bytes` in the test's folder.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    bool closeEnabled() const { return host.btnClose()->isEnabled(); }

    QTemporaryDir folder;
};

} // namespace settingstest
