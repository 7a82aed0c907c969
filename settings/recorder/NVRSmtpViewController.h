#pragma once

// The recorder's mail pane: the camera mail pane's controls, record and checks, read
// and written as XML and SMTPConfig with NVR_CFG_SMTP. Texts are shown and sent
// unescaped; empty receivers travel as "#" and a "#" read back is shown empty. The
// test (NVR_CFG_SMTP_TEST) tries the settings the recorder has stored. Main thread.

#include "settings/camera/SmtpViewController.h"
#include "settings/recorder/RecorderReply.h"

#include <optional>

class NVRSmtpViewController : public SmtpViewController {
    Q_OBJECT
public:
    // The mark of an empty receiver slot.
    static const QString kEmptySlot;
    static constexpr int kReceivers = 4;

    explicit NVRSmtpViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void fetch() override;
    void push() override;
    bool urlNeedEncode() const override { return false; }
    TestIo performTestSmtp(const SMTPConfig& record) const override;
    // The receiver list with every empty part "#".
    static QString redefineReciver(const QString& receivers);
    // The outcome of a recorder's test reply: empty on success, else "Failed".
    static QString recorderTestOutcome(const std::optional<RecorderReply>& reply);

protected:
    // Save writes every field: not before a read succeeded.
    bool pushNeedsFetch() const override { return true; }
};
