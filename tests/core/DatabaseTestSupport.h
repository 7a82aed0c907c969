#pragma once

// Shared fixture of the database tests: a fresh folder per test with kov.db
// opened in it, and a second, raw SQLite connection to the same file for
// looking at what is stored (and for planting rows an older version wrote).

#include "core/db/KOVDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace dbtest {

// A plain connection to a database file, closed on destruction.
class RawDatabase {
public:
    explicit RawDatabase(const QString& path)
    {
        sqlite3_open_v2(
            QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawDatabase() { sqlite3_close_v2(m_db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    bool exec(const std::string& sql)
    {
        char* message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK)
            ADD_FAILURE() << "raw statement failed: " << (message ? message : "?") << " in " << sql;
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }
    // The first column of the first row as a number; -1 without a row.
    long long number(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        long long value = -1;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }
    QString text(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            value = bytes ? QString::fromUtf8(bytes) : QString();
        }
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(db().openAtPath(databasePath()));
    }
    void TearDown() override { db().disconnect(); }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }
    QString databasePath() const { return m_folder.path() + QStringLiteral("/kov.db"); }
    QString keyPath() const { return m_folder.path() + QStringLiteral("/kov.key"); }
    RawDatabase& raw()
    {
        if (!m_raw)
            m_raw = std::make_unique<RawDatabase>(databasePath());
        return *m_raw;
    }
    long long count(const char* table) { return raw().number(std::string("select count(*) from ") + table); }

    // A stored device with `channels` channels, each with its plan rows and link.
    std::shared_ptr<CDevice> addDevice(const QString& name, int channels, const QString& mac = QString())
    {
        auto device = std::make_shared<CDevice>(-1, name, channels > 1 ? DeviceTypeNVR : DeviceTypeIPC,
            QStringLiteral("192.168.1.10"), 80, QStringLiteral("admin"), QStringLiteral("pw"), 80,
            mac.isEmpty() ? name : mac, QString(), 0, channels, nullptr);
        EXPECT_GT(db().insertDeviceWithChannels(device), 0);
        return device;
    }
    int channelId(const std::shared_ptr<CDevice>& device, int index)
    {
        return db().fetchChannelIdWithDeviceId(device->uniqueId, index);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<RawDatabase> m_raw;
};

} // namespace dbtest
