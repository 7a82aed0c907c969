#pragma once

// Localised texts by key. Two string tables ship in resources/strings/: the
// default table and "en". The first of the system's UI languages that contains
// "zh-Hans" selects the default table; any other first language selects "en".
// A key missing from the table is returned as it stands.

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>

class Localization {
public:
    static Localization& shared();

    // Chooses the table from an ordered list of preferred languages
    // (systemLanguages() by default).
    void setPreferredLanguages(const QStringList& languages);

    // "" for the default table, "en" for English.
    QString tableName() const;

    QString string(const QString& key) const;

    // The table name that a list of preferred languages selects.
    static QString tableForLanguages(const QStringList& languages);

    // The system's UI languages, each written with its script, as the language
    // rule expects them: languagesWithScripts(QLocale::system().uiLanguages()).
    static QStringList systemLanguages();
    // "zh-CN" gives "zh-Hans-CN", "zh-TW" "zh-Hant-TW"; names without a known
    // script stay as they are.
    static QStringList languagesWithScripts(const QStringList& names);

private:
    Localization();
    void load(const QString& table);

    mutable std::mutex m_mutex;
    QString m_table;
    QHash<QString, QString> m_strings;
};

// Shorthand for Localization::shared().string(key).
QString KOVLocalizedString(const QString& key);

// Marks a key that is spelled in one place and looked up in another (a table of
// keys, a key chosen by a condition): KOV_KEY("Login"). The string-table test
// finds every key written so or passed straight to KOVLocalizedString, and
// requires its text in the default table and in "en".
#define KOV_KEY(key) key
