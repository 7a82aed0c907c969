#pragma once

// The home scene of the preferences window: one large button per category of the
// "preference" list, in its order. A click goes forward to the category's scene,
// made by class name (the scene already ahead of home is reused when it is of that
// class). Entries whose class no area registered are left out with a log line, so
// the home scene never offers a button that leads nowhere. Main thread.

#include "admin/SystemSetting/PreferencePanel/PreferenceCategoryList.h"
#include "admin/SystemSetting/PreferencePanel/YRCVPrototypeDelegate.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewController.h"

#include <QList>
#include <QPointer>

class YRCVPrototype;

class YRPreferenceRootViewController : public YRPreferenceViewController, public YRCVPrototypeDelegate {
    Q_OBJECT
public:
    // Items in a row of the collection view.
    static constexpr int kColumns = 4;

    explicit YRPreferenceRootViewController(QObject* parent = nullptr);

    QString panelTitle() const override;

    // The category entries (set by the window before the view loads).
    QList<PreferenceCategoryList::Category> items() const { return m_items; }
    void setItems(const QList<PreferenceCategoryList::Category>& items) { m_items = items; }
    // The entries shown, in order.
    QList<PreferenceCategoryList::Category> icons() const { return m_icons; }
    QWidget* collectionView() const { return m_collectionView; }
    // The item views, in the order shown.
    QList<YRCVPrototype*> collectionViewItems() const;

    // Goes forward to the scene of class `scene`; nothing (a log line) for a class
    // that cannot be made.
    void segueToScene(const QString& scene);

    void cvPrototypeDidClickedNotification(YRCVPrototype* item, QObject* notification) override;

protected:
    void loadView(QWidget* view) override;

private:
    QList<PreferenceCategoryList::Category> m_items;
    QList<PreferenceCategoryList::Category> m_icons;
    QPointer<QWidget> m_collectionView;
};
