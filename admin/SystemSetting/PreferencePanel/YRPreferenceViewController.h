#pragma once

// Base of every scene of the preferences window. A scene builds its widgets on first
// use (loadView, then viewDidLoad) and re-reads what it shows in load(), which the
// window calls every time the scene is shown. Scenes are made by class name
// (YRPreferenceSceneRegistry, filled by YRPreferencePanelController::registerClasses).
//
// Scenes are owned through the chain that starts at the home scene: each scene owns
// the scene ahead of it (forwardController, a QObject child) and knows the one behind
// it (backController, weak). A scene replaced or cleared as forwardController is
// released with deleteLater, so a scene may leave the chain from inside its own
// action (Done, Cancel) and the action still runs to its end. The view belongs to the
// scene and goes with it. Main thread.
//
// To add a scene: derive from this class, give panelTitle() its localised title, build
// the widgets in loadView() (object names = the outlet names), read the data in load(),
// and register the class under its name in YRPreferencePanelController::registerClasses().
// Alerts and folder choosers go through alert() and chooseFolder() (AdminDialogs).

#include "core/app/ClassRegistry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QCheckBox;
class QPushButton;
class YRPreferenceViewControllerDelegate;

class YRPreferenceViewController : public QObject {
    Q_OBJECT
public:
    explicit YRPreferenceViewController(QObject* parent = nullptr);
    ~YRPreferenceViewController() override;

    // The scene's widgets, built on first use; owned by the scene.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    // The window title while the scene is shown; empty (none) in the base.
    virtual QString panelTitle() const;

    // Not owned; the window sets itself whenever it shows the scene.
    YRPreferenceViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(YRPreferenceViewControllerDelegate* delegate) { m_delegate = delegate; }

    // The scene to go back to (weak).
    YRPreferenceViewController* backController() const { return m_backController; }
    void setBackController(YRPreferenceViewController* scene) { m_backController = scene; }
    // The scene to go forward to, owned by this one. The scene it replaces (or that
    // nullptr clears) is released once control is back in the event loop.
    YRPreferenceViewController* forwardController() const { return m_forwardController; }
    void setForwardController(YRPreferenceViewController* scene);

    // Called every time the scene is shown; re-reads what the scene shows. Nothing in the base.
    virtual void load();
    // Done or Cancel: asks the delegate to go back to backController.
    void goBack();

protected:
    // Builds the scene's widgets into `view` (the base leaves it empty).
    virtual void loadView(QWidget* view);
    // After loadView; nothing in the base.
    virtual void viewDidLoad();

    // The window the scene is shown in (alerts go there); null while it is not shown.
    QWidget* window() const;
    // An alert with one "OK" as a sheet on the scene's window; returns at once. The
    // texts are shown as given (already localised).
    void alert(const QString& message, const QString& informative = QString()) const;
    // A folder chosen by the operator, starting at `startFolder`; empty when cancelled.
    QString chooseFolder(const QString& startFolder) const;
    // Whether the settings file can hold a folder path (SettingsFileAccess::kMaxPathBytes
    // UTF-8 bytes at most); a longer one is refused with an alert saying why.
    bool acceptsFolderPath(const QString& path) const;

    // A check box that shows a boolean property of the scene (object name, title key).
    static QCheckBox* makeCheckBox(QWidget* parent, const char* name, const char* titleKey);
    // The property's value: false before the view is built.
    static bool isChecked(const QCheckBox* box);
    // Sets the property, building the view first (`box` is the member it fills).
    void setChecked(QCheckBox* const& box, bool on);

    // A row of push buttons at the bottom right of a scene (Cancel, Done; Save ...).
    struct RowButton {
        const char* objectName; // the action's name
        const char* titleKey;
        std::function<void()> action;
        QPushButton** outlet = nullptr; // filled when given
    };
    static QWidget* buttonRow(QWidget* parent, std::initializer_list<RowButton> buttons);

private:
    QPointer<QWidget> m_view;
    YRPreferenceViewControllerDelegate* m_delegate = nullptr;
    QPointer<YRPreferenceViewController> m_backController;
    QPointer<YRPreferenceViewController> m_forwardController;
};

// The scenes by class name.
using YRPreferenceSceneRegistry = ClassRegistry<YRPreferenceViewController>;
