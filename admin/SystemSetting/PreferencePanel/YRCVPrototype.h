#pragma once

// One item of the home scene: a large button with the category's image and title.
// A click tells the delegate, which goes to the item's scene. Main thread.

#include "admin/SystemSetting/PreferencePanel/PreferenceCategoryList.h"

#include <QString>
#include <QWidget>

class QToolButton;
class YRCVPrototypeDelegate;

class YRCVPrototype : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 64;

    explicit YRCVPrototype(QWidget* parent = nullptr);

    // Takes the entry: the button's image ("icon"), its title (the localised "name")
    // and the scene's class name ("xib").
    void setRepresentedObject(const PreferenceCategoryList::Category& category);

    // Not owned.
    YRCVPrototypeDelegate* delegate() const { return m_delegate; }
    void setDelegate(YRCVPrototypeDelegate* delegate) { m_delegate = delegate; }
    // The class name of the item's scene.
    QString scene() const { return m_scene; }
    void setScene(const QString& scene) { m_scene = scene; }
    QToolButton* itemButton() const { return m_itemButton; }

    // The button's action.
    void gotoCustomSettingView();

private:
    YRCVPrototypeDelegate* m_delegate = nullptr;
    QString m_scene;
    QToolButton* m_itemButton = nullptr;
};
