#pragma once

// The per-user defaults store (small values kept between runs), over QSettings in the
// file form of DefaultsFileFormat.
// The file lies in the user's configuration folder (Paths::configuration()/defaults.ini);
// values keep their types (VariantCodec), keys may hold "/" and "%". Thread-safe.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    // A store kept in the given file (tests, or a second store).
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();

    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    long long integerForKey(const QString& key) const;
    bool contains(const QString& key) const;

    // False, leaving the stored value as it was, for a value VariantCodec does not store.
    bool setObject(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);

    // Writes pending changes to the file; false when the file cannot be written.
    bool synchronize();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
