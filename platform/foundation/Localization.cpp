/*
 * Looks up interface strings by key in one table read from a JSON resource. The constructor
 * chooses the table from the system's languages, and setPreferredLanguages() can change it later;
 * both go through tableForLanguages() and load(). The mutex guards the table and its name, so
 * lookups may run while another thread switches.
 */
#include "platform/foundation/Localization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

// Outside any namespace, as Qt's resource initialisation requires.
static void initStringResources() { Q_INIT_RESOURCE(strings); }

namespace {

const QString kDefaultTable = QString();
const QString kEnglishTable = QStringLiteral("en");

QString tableResource(const QString& table)
{
    return table.isEmpty() ? QStringLiteral(":/strings/Localizable.json")
                           : QStringLiteral(":/strings/%1.json").arg(table);
}

} // namespace

Localization& Localization::shared()
{
    static Localization localization;
    return localization;
}

Localization::Localization()
{
    // Must come before the first load, which opens a file inside these resources.
    initStringResources();
    setPreferredLanguages(systemLanguages());
}

QString Localization::tableForLanguages(const QStringList& languages)
{
    // Only the first language decides: "zh-Hans-CN" picks the default table, while "en" followed
    // by "zh-Hans" picks English, as does an empty list.
    if (!languages.isEmpty() && languages.first().contains(QStringLiteral("zh-Hans")))
        return kDefaultTable;
    return kEnglishTable;
}

QStringList Localization::systemLanguages() { return languagesWithScripts(QLocale::system().uiLanguages()); }

QStringList Localization::languagesWithScripts(const QStringList& names)
{
    QStringList languages;
    for (const QString& name : names) {
        const QLocale locale(name);
        // Names without a known script are passed on unchanged.
        if (locale.language() == QLocale::C || locale.script() == QLocale::AnyScript) {
            languages.append(name);
            continue;
        }
        // The script is spelled out because tableForLanguages() searches for it: "zh-CN" becomes
        // "zh-Hans-CN".
        QString full = QLocale::languageToCode(locale.language()) + QLatin1Char('-')
            + QLocale::scriptToCode(locale.script());
        // QLocale fills in a likely territory by itself, so it is added only when the name
        // contained it: "zh" becomes "zh-Hans".
        if (locale.territory() != QLocale::AnyTerritory
            && name.contains(QLocale::territoryToCode(locale.territory())))
            full += QLatin1Char('-') + QLocale::territoryToCode(locale.territory());
        languages.append(full);
    }
    return languages;
}

void Localization::setPreferredLanguages(const QStringList& languages) { load(tableForLanguages(languages)); }

QString Localization::tableName() const
{
    std::lock_guard lock(m_mutex);
    return m_table;
}

QString Localization::string(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_strings.constFind(key);
    // An unknown key is returned as its own text, so a missing entry or table still shows
    // something.
    return it == m_strings.constEnd() ? key : it.value();
}

void Localization::load(const QString& table)
{
    QHash<QString, QString> strings;
    QFile file(tableResource(table));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            strings.insert(it.key(), it.value().toString());
    } else {
        qWarning("Localization: string table %s is missing", qPrintable(tableResource(table)));
    }
    // Taken only after the file is parsed, so lookups wait just for the swap. Name and strings
    // change together, even when the file was missing and the new table is empty.
    std::lock_guard lock(m_mutex);
    m_table = table;
    m_strings = std::move(strings);
}

QString KOVLocalizedString(const QString& key) { return Localization::shared().string(key); }
