/*
 * Reads a DevInfo record for the subclass to show, and carries a firmware command from its status
 * line to the closing alert. The shorter runCommand only chooses the command code and the closing
 * step, then hands over to the longer one. Path and messages are taken from the widgets before the
 * request starts, so the code that runs on the request's thread works on copies and touches no
 * widget.
 */
#include "settings/camera/FirmwarePaneBase.h"

#include "admin/AdminDialogs.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"

FirmwarePaneBase::FirmwarePaneBase(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

std::uint64_t FirmwarePaneBase::option() const { return 0; }

void FirmwarePaneBase::push() { }

void FirmwarePaneBase::fetch()
{
    // Dropping the old record first means a failed read leaves zeros in devInfo() rather than
    // values from an earlier fetch.
    clearDevInfo();
    fetchWith<DevInfo>(
        [](const RequestContext& context) -> std::optional<DevInfo> {
            DevInfo info {};
            int32_t error = 0;
            NetConfigParam block {};
            block.slot[0] = &info;
            block.slot[1] = &error;
            if (!context.center.getConfig(&block, NET_CFG_DEV_INFO, &context.device))
                return std::nullopt;
            return info;
        },
        [this](DevInfo& info) {
            m_devInfo = info;
            showDevInfo();
        },
        [] {}); // nothing shown, nothing enabled
}

void FirmwarePaneBase::chooseFile(QLineEdit* field)
{
    const QString path = AdminDialogs::shared().chooseFile(
        window(), QStringLiteral("select a file"), QString(), { QStringLiteral("*.bin") }, false);
    if (!path.isEmpty() && field)
        field->setText(path);
}

void FirmwarePaneBase::runCommand(QLineEdit* pathField, const char* emptyKey, const char* statusKey,
    const char* successKey, const char* failureKey)
{
    // Captured as a plain bool so that the sending lambda never has to look at the field itself;
    // without a file, slot 0 stays null.
    const bool upgrade = pathField != nullptr;
    runCommand(
        pathField, emptyKey, statusKey, successKey, failureKey,
        [upgrade](const RequestContext& context, QByteArray& path) {
            NetConfigParam block {};
            if (upgrade)
                block.slot[0] = path.data();
            return context.center.setConfig(
                &block, upgrade ? NET_CFG_UPGRADE : NET_CFG_PATCH_UNINSTALL, &context.device);
        },
        [this](bool done) {
            if (done)
                closeView();
        });
}

void FirmwarePaneBase::runCommand(QLineEdit* pathField, const char* emptyKey, const char* statusKey,
    const char* successKey, const char* failureKey, Send send, std::function<void(bool)> after)
{
    const QString path = pathField ? pathField->text() : QString();
    // A null field and an empty one differ: null means a command without a file and goes on, empty
    // stops here before the status line changes.
    if (pathField && path.isEmpty()) {
        alert(KOVLocalizedString(QString::fromLatin1(emptyKey)), QString());
        return;
    }
    if (m_msgTf)
        m_msgTf->setText(KOVLocalizedString(QString::fromLatin1(statusKey)));
    const QByteArray file = path.toUtf8();
    const QString success = KOVLocalizedString(QString::fromLatin1(successKey));
    const QString failure = KOVLocalizedString(QString::fromLatin1(failureKey));
    // Shared ending of both outcomes, holding its texts by value because it runs after runCommand
    // has returned.
    const auto finish = [this, success, failure, after](bool done) {
        if (m_msgTf)
            m_msgTf->clear();
        alert(done ? success : failure, QString());
        if (after)
            after(done);
    };
    auto io = [file, send](const RequestContext& context) -> std::optional<bool> {
        QByteArray path = file; // NUL-terminated, alive until the request returns
        // A refused command becomes nullopt, which leads to the failure callback; the success
        // callback therefore only ever sees true and can ignore its argument.
        if (!send(context, path))
            return std::nullopt;
        return true;
    };
    // The patch removal (no file) runs beside the install: an install pressed while the
    // removal is on its way must not drop the removal's alert and the sheet's end.
    if (pathField)
        pushWith<bool>(
            std::move(io), [finish](bool&) { finish(true); }, [finish] { finish(false); });
    else
        lookupWith<bool>(
            std::move(io), [finish](bool&) { finish(true); }, [finish] { finish(false); });
}
