/*
 * Keeps one zone's switch and sensitivity in step with two widgets while preserving camera values
 * the widgets cannot show. The setters store the raw value beside the widget state; valid and
 * sensitivityFromUI then give the operator's choice or, failing one, the stored value.
 */
#include "settings/camera/editors/AmbaDetectComponentViewController.h"

#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

AmbaDetectComponentViewController::AmbaDetectComponentViewController(
    const QString& nibName, std::int64_t index, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
{
    setObjectName(nibName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_validBtn = new QCheckBox(this);
    m_captionTF = new QLabel(
        QStringLiteral("%1%2").arg(KOVLocalizedString(QStringLiteral("ZONE"))).arg(m_index + 1), this);
    m_sensitivityBtn = new QComboBox(this);
    // Each item shows a title and carries the code at the same index as its data.
    for (size_t i = 0; i < std::size(kSensitivityCodes); ++i)
        m_sensitivityBtn->addItem(
            KOVLocalizedString(QString::fromLatin1(kSensitivityTitles[i])), kSensitivityCodes[i]);
    // Nothing is selected until setSensitivity runs; otherwise the first code would pass for a
    // choice.
    m_sensitivityBtn->setCurrentIndex(-1);
    row->addWidget(m_validBtn);
    row->addWidget(m_captionTF);
    row->addWidget(m_sensitivityBtn, 1);
    connect(m_validBtn, &QCheckBox::toggled, this, [this](bool on) { m_valid = on ? 1 : 0; });
}

void AmbaDetectComponentViewController::setValid(std::int32_t valid)
{
    m_validBtn->setChecked(valid != 0);
    // After the box: a value it cannot show (not 0 or 1) goes back as it came until the operator clicks.
    m_valid = valid;
}

void AmbaDetectComponentViewController::setSensitivity(std::int32_t sensitivity)
{
    m_sensitivity = sensitivity;
    // An unlisted code such as 9 finds index -1, which clears the selection, so sensitivityFromUI
    // returns the stored 9.
    m_sensitivityBtn->setCurrentIndex(m_sensitivityBtn->findData(sensitivity));
}

std::int32_t AmbaDetectComponentViewController::sensitivityFromUI() const
{
    const QVariant code = m_sensitivityBtn->currentData();
    return code.isValid() ? code.toInt() : m_sensitivity;
}
