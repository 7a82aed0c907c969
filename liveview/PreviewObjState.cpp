/*
 * Turns a live-view state into archive bytes and back. The class name written by archivedData()
 * selects the concrete type in unarchive(), which returns a state only after both values have
 * passed a type check.
 */
#include "liveview/PreviewObjState.h"

#include "liveview/ChannelState.h"
#include "liveview/PollingState.h"

#include "platform/foundation/KeyedArchive.h"

#include <limits>

const QString PreviewObjState::kViewIdKey = QStringLiteral("viewId");
const QString PreviewObjState::kIsPlayKey = QStringLiteral("isPlay");
const QString ChannelState::kClassName = QStringLiteral("ChannelState");
const QString PollingState::kClassName = QStringLiteral("PollingState");

QByteArray PreviewObjState::archivedData() const
{
    // autoPlay is not written, so a restored state starts with it false.
    return KeyedArchive::archivedData(className(), { { kViewIdKey, viewId }, { kIsPlayKey, play } });
}

std::shared_ptr<PreviewObjState> PreviewObjState::unarchive(const QByteArray& data)
{
    const auto object = KeyedArchive::unarchiveObject(data);
    if (!object)
        return nullptr;
    std::shared_ptr<PreviewObjState> state;
    if (object->className == ChannelState::kClassName)
        state = std::make_shared<ChannelState>();
    else if (object->className == PollingState::kClassName)
        state = std::make_shared<PollingState>();
    else
        return nullptr;
    const QVariant viewId = object->values.value(kViewIdKey);
    const QVariant play = object->values.value(kIsPlayKey);
    // A missing key gives an invalid QVariant, which would convert to 0 and pass for cell 0; the
    // type check rejects it instead.
    const auto isNumber = [](const QVariant& v) {
        const auto type = v.typeId();
        return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Bool;
    };
    if (!isNumber(viewId) || !isNumber(play))
        return nullptr;
    // Read as 64 bits so the range can be checked before narrowing: 4294967296 would be cut to
    // cell 0, but becomes -1.
    const qlonglong cell = viewId.toLongLong();
    // A cell number out of int's range is no cell; the caller bounds it to its grid.
    state->viewId
        = cell < std::numeric_limits<int>::min() || cell > std::numeric_limits<int>::max() ? -1 : int(cell);
    state->play = play.toLongLong() != 0;
    return state;
}
