/*
 * Turns a JSON array into a list of categories in file order. resourcePath registers the
 * compiled-in resource before handing out its path, which read takes as its default. A problem
 * with the file as a whole gives an empty list, while a bad entry drops out alone and the rest are
 * kept.
 */
#include "admin/SystemSetting/PreferencePanel/PreferenceCategoryList.h"

#include "admin/SystemSetting/PreferencePanel/PreferenceLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The list and the category images live in the core library's resources; a static
// library keeps them only when something calls their initialiser.
static void initPreferenceResources() { Q_INIT_RESOURCE(preferences); }

namespace {

// A text value of an entry; a missing key is empty, a value of another type is refused.
bool textOf(const QJsonObject& entry, const char* key, QString* text)
{
    // A missing key gives an undefined value, but an explicit JSON null does not: {"icon": null}
    // fails the string test below and its entry is refused.
    const QJsonValue value = entry.value(QLatin1String(key));
    if (value.isUndefined()) {
        text->clear();
        return true;
    }
    if (!value.isString())
        return false;
    *text = value.toString();
    return true;
}

} // namespace

QString PreferenceCategoryList::resourcePath()
{
    // The initialiser of a function-level static runs once, even with concurrent first calls, so
    // the resource is registered before a caller gets the path.
    static const bool initialised = [] {
        initPreferenceResources();
        return true;
    }();
    (void)initialised;
    return QStringLiteral(":/preferences/preference.json");
}

QList<PreferenceCategoryList::Category> PreferenceCategoryList::read(const QString& path)
{
    QList<Category> categories;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PreferenceLog::line(QStringLiteral("The preference list %1 cannot be read").arg(path));
        return categories;
    }
    // Asking for one byte beyond the limit reveals an oversized file without reading it whole:
    // 1,048,576 bytes pass, 1,048,577 are refused.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        PreferenceLog::line(QStringLiteral("The preference list %1 is too large").arg(path));
        return categories;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose top level is an object is refused here as well. An empty array passes and
    // gives an empty list with no log line.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        PreferenceLog::line(QStringLiteral("The preference list %1 is not a list of categories").arg(path));
        return categories;
    }
    const QJsonArray entries = document.array();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QJsonValue value = entries.at(index);
        Category category;
        // A failure may leave the category half filled, which is harmless because it is local to
        // this pass. {"name": "A"} is accepted, with icon and xib empty.
        if (!value.isObject() || !textOf(value.toObject(), "icon", &category.icon)
            || !textOf(value.toObject(), "name", &category.name)
            || !textOf(value.toObject(), "xib", &category.xib)) {
            PreferenceLog::line(QStringLiteral("Preference list entry %1 skipped").arg(index));
            continue;
        }
        categories.append(category);
    }
    return categories;
}
