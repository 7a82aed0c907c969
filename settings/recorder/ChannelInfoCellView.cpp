/*
 * Shows one recorder channel entry in a small form and builds an edited entry from it.
 * setChnInfo() keeps a copy and refills the widgets; chnInfoFromUI() starts from that copy and
 * replaces the product type, user name and password, so the other members pass through unchanged.
 * Protocols are tied together by their position in protocols(), which serves both as the bit
 * number and as the index of the name.
 */
#include "settings/recorder/ChannelInfoCellView.h"

#include "platform/foundation/Localization.h"
#include "settings/recorder/NvrChannelInfo.h"

#include <QFile>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ChannelInfoCellView::ChannelInfoCellView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The name line fills a collapsed row; the fields show below it when the row grows.
    layout->setContentsMargins(4, 5, 4, 4);
    layout->setAlignment(Qt::AlignTop);
    m_textField = new QLabel(this);
    m_textField->setFixedHeight(20);
    layout->addWidget(m_textField);
    auto* form = new QFormLayout;
    m_protocolBtn = new QComboBox(this);
    m_devNameTF = new QLineEdit(this);
    m_urlTF = new QLineEdit(this);
    m_webPortTF = new QLineEdit(this);
    m_usernameTF = new QLineEdit(this);
    m_passwordTF = new QLineEdit(this);
    m_passwordTF->setEchoMode(QLineEdit::Password);
    // Read only: the camera's own values.
    for (QLineEdit* field : { m_devNameTF.data(), m_urlTF.data(), m_webPortTF.data() })
        field->setEnabled(false);
    // Accepts characters from space to tilde, and an empty text. A validator checks typing, not
    // setText(), so a name from the record is shown as it is.
    auto* login = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x20-\\x7e]*")), this);
    for (QLineEdit* field : { m_usernameTF.data(), m_passwordTF.data() }) {
        field->setMaxLength(kMaxLogin);
        field->setValidator(login);
    }
    form->addRow(KOVLocalizedString(QStringLiteral("IPCManage_Protocol")), m_protocolBtn);
    form->addRow(KOVLocalizedString(QStringLiteral("IPCManage_DeviceName")), m_devNameTF);
    form->addRow(KOVLocalizedString(QStringLiteral("IPCManage_Address")), m_urlTF);
    form->addRow(KOVLocalizedString(QStringLiteral("IPCManage_WebPort")), m_webPortTF);
    form->addRow(KOVLocalizedString(QStringLiteral("IPCManage_Username")), m_usernameTF);
    form->addRow(KOVLocalizedString(QStringLiteral("IPCManage_Password")), m_passwordTF);
    layout->addLayout(form);
    // Runs on the zeroed entry, so a fresh cell shows "None" and port 0.
    updateChannelInfoUI();
}

const QStringList& ChannelInfoCellView::protocols()
{
    // Built on the first call and kept for the rest of the run. If the resource does not open, the
    // list stays empty, no protocol is offered and chnInfoFromUI() leaves the product type alone.
    static const QStringList names = [] {
        QStringList list;
        QFile file(QStringLiteral(":/panes/Protocols.json"));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).array())
                list.append(v.toString());
        }
        return list;
    }();
    return names;
}

void ChannelInfoCellView::setChnInfo(const NvrChannelEntry& entry)
{
    m_chnInfo = entry;
    updateChannelInfoUI();
}

void ChannelInfoCellView::updateChannelInfoUI()
{
    const NvrChannelEntry& e = m_chnInfo;
    m_textField->setText(e.chnName[0] != '\0'
            ? QString::fromLatin1(NvrChannelInfo::fieldText(e.chnName, sizeof e.chnName))
            : KOVLocalizedString(QStringLiteral("None")));
    // Drops the previous choice; the first item added below becomes the current one.
    m_protocolBtn->clear();
    const QStringList& names = protocols();
    const auto add = [&](int item) {
        if (item < names.size())
            m_protocolBtn->addItem(names[item]);
    };
    if (e.protocol & 1)
        add(0);
    if (e.protocol & 2)
        add(1);
    // Bit 3 is offered only without bit 0. A mask of 11 lists items 0 and 1, a mask of 10 lists
    // items 1 and 3.
    if ((e.protocol & 8) && !(e.protocol & 1))
        add(3);
    m_devNameTF->setText(QString::fromLatin1(NvrChannelInfo::fieldText(e.devName, sizeof e.devName)));
    m_urlTF->setText(QString::fromLatin1(NvrChannelInfo::fieldText(e.url, sizeof e.url)));
    m_usernameTF->setText(QString::fromLatin1(NvrChannelInfo::fieldText(e.username, sizeof e.username)));
    m_webPortTF->setText(QString::number(e.webPort));
    // Never filled from the record: a new record leaves it empty.
    m_passwordTF->clear();
}

NvrChannelEntry ChannelInfoCellView::chnInfoFromUI() const
{
    NvrChannelEntry e = m_chnInfo;
    // Looked up by name because the box skips protocols. With mask 10 the second choice has box
    // index 1 but list index 3, giving product type 8.
    const int item = protocols().indexOf(m_protocolBtn->currentText());
    // The bound of 31 keeps the shift out of the sign bit.
    if (m_protocolBtn->currentIndex() >= 0 && item >= 0 && item < 31)
        e.productType = std::int32_t(1) << item;
    NvrChannelInfo::setText(e.username, sizeof e.username, m_usernameTF->text().left(kMaxLogin));
    NvrChannelInfo::setText(e.password, sizeof e.password, m_passwordTF->text().left(kMaxLogin));
    return e;
}
