/*
 * Converts a grid layout to and from a keyed archive. Reading is all or nothing: the archive must
 * name the right class and number() must accept all four values, otherwise the caller gets no
 * layout instead of a partly filled one.
 */
#include "liveview/LayoutConfig.h"

#include "platform/foundation/KeyedArchive.h"

#include <limits>

namespace {

const QString kPageSize = QStringLiteral("pageSize");
const QString kStartViewId = QStringLiteral("startViewId");
const QString kSelectedViewId = QStringLiteral("selectedViewId");
const QString kHideToolbar = QStringLiteral("hideToolbar");

// A stored number as an int; none for a missing entry, another type or a value out of range.
std::optional<int> number(const QVariantMap& values, const QString& key)
{
    const QVariant value = values.value(key);
    const auto type = value.typeId();
    // Tested before converting, because toLongLong() would also accept text such as "12" and turn
    // a missing entry into 0. Bool is let through and reads as 0 or 1.
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Bool)
        return std::nullopt;
    const qlonglong n = value.toLongLong();
    // The value is compared as 64 bits, before the cast could change it: 3000000000 gives none.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

} // namespace

const QString LayoutConfig::kDefaultsKey = QStringLiteral("layout");
const QString LayoutConfig::kClassName = QStringLiteral("LayoutConfig");

LayoutConfig::LayoutConfig(int pageSize, int startViewId, int selectedViewId, bool hideToolbar)
    : pageSize(pageSize)
    , startViewId(startViewId)
    , selectedViewId(selectedViewId)
    , hideToolbar(hideToolbar)
{
}

QByteArray LayoutConfig::archivedData() const
{
    // The flag is written as 1 or 0, so all four entries are numbers; reading takes anything but 0
    // as true.
    return KeyedArchive::archivedData(kClassName,
        { { kPageSize, pageSize }, { kStartViewId, startViewId }, { kSelectedViewId, selectedViewId },
            { kHideToolbar, hideToolbar ? 1 : 0 } });
}

std::optional<LayoutConfig> LayoutConfig::fromArchivedData(const QByteArray& data)
{
    const auto object = KeyedArchive::unarchiveObject(data);
    if (!object || object->className != kClassName)
        return std::nullopt;
    const auto page = number(object->values, kPageSize);
    const auto start = number(object->values, kStartViewId);
    const auto selected = number(object->values, kSelectedViewId);
    const auto hide = number(object->values, kHideToolbar);
    if (!page || !start || !selected || !hide)
        return std::nullopt;
    return LayoutConfig(*page, *start, *selected, *hide != 0);
}
