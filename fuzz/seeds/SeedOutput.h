#pragma once

// Where the seed program puts what it makes: <root>/seeds/<target>/<name> for
// the inputs each target starts from (made with the system's own writers), and
// <root>/regressions/<target>/<fault> for one small input per fault that was
// found and mended, replayed by the tests so that it stays mended.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class SeedOutput {
public:
    // Empties both folders first, so that nothing stale is replayed.
    explicit SeedOutput(const QString& root);

    void seed(const char* target, const QString& name, const QByteArray& bytes);
    void seed(const char* target, const QString& name, const std::vector<uint8_t>& bytes);
    void regression(const char* target, const char* fault, const QByteArray& bytes);

    // A scratch folder under the root for the writers' files, emptied first.
    QString scratch(const QString& name) const;

    // False once anything could not be written or made.
    bool ok() const { return m_ok; }
    void failed(const QString& what);

private:
    void write(const QString& path, const QByteArray& bytes);

    QString m_root;
    bool m_ok = true;
};

// The makers, one per area; each reports what it could not make through `out`.
void makeRecordingSeeds(SeedOutput& out);
void makeSettingsSeeds(SeedOutput& out);
void makeDatabaseSeeds(SeedOutput& out);
void makeLinkSeeds(SeedOutput& out);
