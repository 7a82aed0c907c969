#pragma once

// One recorder file offered for download: the recorder and the found record,
// as the recorder playback screen hands them to the download window, with the
// window's tick and progress text. The recorder and the record are not changed
// once the item is made, so a download worker may read them; the tick and the
// text belong to the main thread.

#include "sdk/include/TarvexNetSDK.h"

#include <QList>
#include <QString>

#include <memory>

class CDevice;

struct RecordDownloadItem {
    std::shared_ptr<const CDevice> dev;
    NvrRecordNode node {};
    bool checked = false;
    QString pro;
};

using RecordDownloadItems = QList<std::shared_ptr<RecordDownloadItem>>;
