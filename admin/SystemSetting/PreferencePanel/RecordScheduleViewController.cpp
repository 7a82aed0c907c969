/*
 * Adapts the shared channel plan scene to recording by giving the base its outlet names and the
 * plan table, and announces saved plans through the didSave hook.
 */
#include "admin/SystemSetting/PreferencePanel/RecordScheduleViewController.h"

#include "core/model/DatabaseOperation.h"
#include "libplay/recording/RecordingNotifications.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"

RecordScheduleViewController::RecordScheduleViewController(QObject* parent)
    : ChannelPlanViewController(
        QStringLiteral("recordTV"), QStringLiteral("recordTPV"), QStringLiteral("t_rec_plan"), parent)
{
}

QString RecordScheduleViewController::panelTitle() const
{
    return KOVLocalizedString(QStringLiteral("Recording Schedule"));
}

void RecordScheduleViewController::didSave()
{
    // The operation travels as a plain int, so a receiver has to compare numbers; the sender is
    // null.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kDatabaseChangedNotification), nullptr,
        { { QString::fromLatin1(kDatabaseOperationKey), int(DatabaseOperationRecordPlanChanged) } });
}
