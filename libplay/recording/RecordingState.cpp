/*
 * Creates a channel's recorder with its state and keeps a stream type for each of the kind bits 1,
 * 2 and 4.
 */
#include "libplay/recording/RecordingState.h"

namespace {
int kindIndex(unsigned kind)
{
    switch (kind) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}
} // namespace

RecordingState::RecordingState(const std::shared_ptr<Channel>& channel, const KOVRecordSetting& rs)
    : channel(channel)
    , recorder(std::make_shared<VideoRecorder>(*channel, rs))
{
}

int RecordingState::kindStreamType(unsigned kind) const
{
    const int i = kindIndex(kind);
    // A mask of several bits, such as 3, has no slot and reads the shared streamType.
    return i < 0 ? streamType : m_kindStreamType[std::size_t(i)];
}

void RecordingState::setKindStreamType(unsigned kind, int type)
{
    const int i = kindIndex(kind);
    if (i >= 0)
        m_kindStreamType[std::size_t(i)] = type;
}
