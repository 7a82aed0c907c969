#pragma once

// The preferences window: an application-modal dialog that shows one scene at a time
// (the home scene with a button per category, or a category's scene), takes the
// scene's title as its title, fits its size to the scene while its top-left corner
// stays where it is, and offers back, forward and home. The shell makes it by class
// name (ClassRegistry<QDialog, QWidget*>) for administrators and runs it until it is
// closed. Also the preferences' class-level services: start at login and the
// registration of the preference classes. Main thread.

#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewController.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewControllerDelegate.h"

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QToolButton;
class QVBoxLayout;
class YRPreferenceRootViewController;

class YRPreferencePanelController : public QDialog, public YRPreferenceViewControllerDelegate {
    Q_OBJECT
public:
    // Tags (and indexes) of the segmented control's segments.
    static constexpr int kBackSegment = 0;
    static constexpr int kForwardSegment = 1;

    explicit YRPreferencePanelController(QWidget* parent = nullptr);
    ~YRPreferencePanelController() override;

    // Registers the window (ClassRegistry<QDialog, QWidget*>) and every scene
    // (YRPreferenceSceneRegistry) under their class names. main calls it once.
    static void registerClasses();

    // Registers (on) or removes (off) the start of the program at the user's login;
    // false, with a log line, when that cannot be done.
    static bool setStartupAtBoot(bool on);

    YRPreferenceRootViewController* root() const { return m_root; }
    YRPreferenceViewController* currentViewController() const { return m_currentViewController; }
    // The back (tag 0) and forward (tag 1) buttons.
    QButtonGroup* segmentedControl() const { return m_segmentedControl; }
    QToolButton* segment(int index) const;
    QToolButton* homeButton() const { return m_homeButton; }
    // The area that holds the scene's view.
    QWidget* contentArea() const { return m_contentArea; }

    // The segmented control's action: tag 1 shows the current scene's forward scene,
    // tag 0 its back scene, any other tag nothing.
    void toggleScene(int tag);
    // The home button's action.
    void backToHome();
    // Shows a scene: its view becomes the content, the window fits it, and it is made current.
    void performToggleScene(YRPreferenceViewController* scene);
    // Makes a scene current: delegate, load, title and segment states.
    void setCurrentViewController(YRPreferenceViewController* scene);

    void preferencePanelWillForwardToPanel(
        YRPreferenceViewController* from, YRPreferenceViewController* to) override;
    void preferencePanelWillBackToPanel(
        YRPreferenceViewController* from, YRPreferenceViewController* to) override;

private:
    void windowDidLoad();

    YRPreferenceRootViewController* m_root = nullptr; // a child of the window
    QPointer<YRPreferenceViewController> m_currentViewController;
    QButtonGroup* m_segmentedControl = nullptr;
    QToolButton* m_homeButton = nullptr;
    QWidget* m_contentArea = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QPointer<QWidget> m_contentView;
};
