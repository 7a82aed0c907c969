/*
 * Shows one preference category as a fixed-size tool button and passes its clicks to a delegate.
 * setRepresentedObject fills the icon, the title and the scene name, and a click hands over the
 * item itself, so the receiver reads the scene name from it.
 */
#include "admin/SystemSetting/PreferencePanel/YRCVPrototype.h"

#include "admin/SystemSetting/PreferencePanel/YRCVPrototypeDelegate.h"
#include "core/widgets/KOVImages.h"
#include "platform/foundation/Localization.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kItemWidth = 128;
constexpr int kItemHeight = 112;

} // namespace

YRCVPrototype::YRCVPrototype(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("collectionViewItem"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_itemButton = new QToolButton(this);
    m_itemButton->setObjectName(QStringLiteral("itemButton"));
    m_itemButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_itemButton->setAutoRaise(true);
    m_itemButton->setIconSize(QSize(kIconSize, kIconSize));
    m_itemButton->setFixedSize(kItemWidth, kItemHeight);
    layout->addWidget(m_itemButton);
    connect(m_itemButton, &QToolButton::clicked, this, &YRCVPrototype::gotoCustomSettingView);
}

void YRCVPrototype::setRepresentedObject(const PreferenceCategoryList::Category& category)
{
    m_itemButton->setIcon(QIcon(KOVImages::imageNamed(category.icon)));
    m_itemButton->setText(KOVLocalizedString(category.name));
    m_scene = category.xib;
}

void YRCVPrototype::gotoCustomSettingView()
{
    // Without a delegate the click does nothing. The second argument stays null because the item
    // already carries the scene name.
    if (m_delegate)
        m_delegate->cvPrototypeDidClickedNotification(this, nullptr);
}
