#pragma once

// The camera's voice prompt pane: whether the camera speaks its prompts, read as a flat
// XML reply of NET_CFG_VOICE_PROMPT ("result", "isEnable") and written as one 64-bit
// value. Every read has its own reply buffer, handed to the main thread by value. A
// setting the pop-up has no item for is kept and sent back as read. Main thread.

#include "admin/SettingViewController.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

class VoiceSheetController : public SettingViewController {
    Q_OBJECT
public:
    explicit VoiceSheetController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Voice Prompt"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // Shows a reply: "isEnable" selects its item when "result" is 0; anything else changes nothing.
    void onGetConfig(const QByteArray& reply);

    QComboBox* statusBtn() const { return m_statusBtn; }
    QLabel* tfPrompt() const { return m_tfPrompt; }

protected:
    void loadView() override;

private:
    QPointer<QComboBox> m_statusBtn;
    QPointer<QLabel> m_tfPrompt;
    int m_reported = 0; // the setting last read
};
