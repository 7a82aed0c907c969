/*
 * Turns a JSON list of setting panes into groups of class and layout names, and drops groups and
 * items from such a list by name. read() checks the file as a whole, then each group, then each
 * item through readItem(), so a bad entry costs only itself while a bad file gives an empty list.
 * filter() takes that result and builds new groups, leaving its input as it was.
 */
#include "admin/DeviceSettingPaneList.h"

#include "admin/SettingViewController.h"
#include "core/SLog/libSLog.h"
#include "core/model/DeviceType.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Outside any namespace, as Qt's resource initialisation requires.
static void initPaneListResources() { Q_INIT_RESOURCE(panes); }

namespace {

const QString kItemsKey = QStringLiteral("Device Management Items");
const QString kGroupKey = QStringLiteral("Group");
const QString kSubItemsKey = QStringLiteral("Sub Items");
const QString kClassKey = QStringLiteral("Class");
const QString kNibKey = QStringLiteral("Nib");

void skipped(const QString& path, const QString& what)
{
    SLog_Log(1, __FILE__, __LINE__, "pane list %s: %s skipped", qPrintable(path), qPrintable(what));
}

// On false the caller must drop `item`, which may be filled already: the class is checked for
// being known only after both names are written. `index` is the place in the file's own array,
// from 0, so the log still points to the right entry after earlier ones were skipped.
bool readItem(const QString& path, const QString& group, int index, const QJsonValue& value,
    const std::function<bool(const QString&)>& isKnownClass, DeviceSettingPaneList::Item& item)
{
    const QString where = QStringLiteral("group \"%1\", item %2").arg(group).arg(index);
    const QJsonValue className = value.toObject().value(kClassKey);
    const QJsonValue nibName = value.toObject().value(kNibKey);
    // toObject() of a value that is no object gives an empty one, so the lookups above need no
    // check first. A missing "Nib" is undefined and passes; a null or a number is refused.
    if (!value.isObject() || !className.isString() || className.toString().isEmpty()
        || !(nibName.isString() || nibName.isUndefined())) {
        skipped(path, where + QStringLiteral(" (not a \"Class\" and \"Nib\" of text)"));
        return false;
    }
    item.className = className.toString();
    // An item with only "Class": "A" gets "A" as its layout too; an empty "Nib" text stays empty.
    item.nibName = nibName.isString() ? nibName.toString() : item.className;
    if (!isKnownClass(item.className)) {
        skipped(path, where + QStringLiteral(" (no class \"%1\" is registered)").arg(item.className));
        return false;
    }
    return true;
}

} // namespace

QString DeviceSettingPaneList::resourceForDeviceType(int type)
{
    switch (type) {
    case DeviceTypeIPC:
        return QStringLiteral(":/panes/IPC_Cfg.json");
    case DeviceTypeNVR:
        return QStringLiteral(":/panes/NVR_Cfg.json");
    default:
        return QString();
    }
}

QList<DeviceSettingPaneList::Group> DeviceSettingPaneList::read(
    const QString& path, const std::function<bool(const QString&)>& isKnownClass)
{
    // The static's initialiser runs once, before the first open: resources linked in from a static
    // library are not found until they are registered.
    static const bool resourcesReady = [] {
        initPaneListResources();
        return true;
    }();
    (void)resourcesReady;
    const std::function<bool(const QString&)> known = isKnownClass ? isKnownClass : [](const QString& name) {
        return SettingPaneRegistry::shared().contains(name);
    };

    QList<Group> groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) {
        skipped(path, QStringLiteral("the list (missing, unreadable or too large)"));
        return groups;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxBytes), &error);
    // After a parse error the document is null and its object empty, so this lookup gives an
    // undefined value and the test below covers both cases.
    const QJsonValue entries = document.object().value(kItemsKey);
    if (error.error != QJsonParseError::NoError || !entries.isArray()) {
        skipped(path, QStringLiteral("the list (no array \"%1\")").arg(kItemsKey));
        return groups;
    }
    const QJsonArray array = entries.toArray();
    for (int g = 0; g < array.size(); ++g) {
        const QJsonObject object = array[g].toObject();
        const QJsonValue name = object.value(kGroupKey);
        const QJsonValue items = object.value(kSubItemsKey);
        if (!array[g].isObject() || !name.isString() || !items.isArray()) {
            skipped(
                path, QStringLiteral("group %1 (not a \"Group\" text with a \"Sub Items\" array)").arg(g));
            continue;
        }
        Group group;
        group.name = name.toString();
        const QJsonArray itemArray = items.toArray();
        for (int i = 0; i < itemArray.size(); ++i) {
            Item item;
            if (readItem(path, group.name, i, itemArray[i], known, item))
                group.items.append(item);
        }
        // A group whose items were all skipped is still added, with no items.
        groups.append(group);
    }
    return groups;
}

QList<DeviceSettingPaneList::Group> DeviceSettingPaneList::filter(
    const QList<Group>& groups, const QStringList& disabled)
{
    QList<Group> kept;
    for (const Group& group : groups) {
        SLog_Log(0, __FILE__, __LINE__, "group = %s", qPrintable(group.name));
        // One list of names serves both levels: a name here drops the group with all its items,
        // and below it drops a single item by class.
        if (disabled.contains(group.name)) {
            SLog_Log(0, __FILE__, __LINE__, "group contansObject = %s", qPrintable(group.name));
            continue;
        }
        Group filtered { group.name, {} };
        for (const Item& item : group.items) {
            SLog_Log(0, __FILE__, __LINE__, "remove item = %s", qPrintable(item.className));
            if (!disabled.contains(item.className))
                filtered.items.append(item);
        }
        kept.append(filtered);
    }
    return kept;
}
