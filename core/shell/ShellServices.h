#pragma once

// What the shell asks of the rest of the system and of the host, in one place,
// so that tests put fakes in: each member does the program's work by default, and
// a test's subclass overrides what it watches or replaces. Main thread, except
// where a member says otherwise.

#include "platform/host/HostStatistics.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDevice;
class DispatchCenter;
class KOVAlarmController;

class ShellServices {
public:
    ShellServices();
    virtual ~ShellServices();
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

    // The application's version ("V0.1.0").
    virtual QString applicationVersion();
    // The settings file (kov.ini in the application-support folder).
    virtual QString settingsPath();

    // Start-up.
    virtual void ignoreBrokenPipe();
    virtual void migrateDatabase();
    virtual bool setStartupAtBoot(bool enabled);
    virtual void beginActivity();
    // Standard error into a new "kovConsole(<time>).log" under the client's log folder;
    // left as it is when that folder cannot be had.
    virtual void redirectConsoleLog();
    virtual void initMediaEngine();
    virtual void startAlarmLinkage();

    // Timers.
    // The per-processor counters; nothing when they cannot be read.
    virtual std::optional<std::vector<ProcessorTicks>> processorTicks();
    // Used share of the root volume in percent.
    virtual double diskUsage();
    virtual void scanRecordingPlans(); // the plan scan and loop recording
    // Starts a network search: `found` gets the devices found (on any thread) when the
    // search succeeds; `ended` runs once, after `found` or without it, when the search is over.
    virtual void searchDevices(
        std::function<void(QList<std::shared_ptr<CDevice>>)> found, std::function<void()> ended);
    // One online test of a stored device; returns at once.
    virtual void testOnline(const CDevice& device);
    // Whether the gateway has the device online now.
    virtual bool isDeviceOnline(int deviceId);
    // The gateway the device settings sheet configures devices through.
    virtual DispatchCenter& dispatchCenter();

    virtual void openUrl(const QUrl& url);
    // Ends the main loop with `status`.
    virtual void quitApplication(int status);

    // Shut-down, in the order the shell calls them.
    virtual void stopAlarmLinkage();
    virtual void shutdownRecording();
    virtual void cleanUpGateway();
    virtual void cleanUpMediaEngine();
    virtual void disconnectDatabase();

private:
    std::unique_ptr<KOVAlarmController> m_alarmController;
};
