#pragma once

// A container view whose delegate can block the input: while the delegate answers
// false, no control inside the view receives mouse presses, releases, double
// clicks, drags, wheel turns, context-menu requests or drops (the tab content of
// a locked application or a guest, a settings sheet's pane area while it is busy),
// nor the keys typed into it, which would operate those controls all the same.
// The delegate is not owned: its owner clears it before it goes away. Main thread.

#include <QWidget>

class KOVTabViewDelegate;

class KOVTabView : public QWidget {
    Q_OBJECT
public:
    explicit KOVTabView(QWidget* parent = nullptr);
    ~KOVTabView() override;

    void setDelegate(KOVTabViewDelegate* delegate) { m_delegate = delegate; }
    KOVTabViewDelegate* delegate() const { return m_delegate; }

    // true when input at a control inside the view is let through now.
    bool respondsToMouse();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KOVTabViewDelegate* m_delegate = nullptr;
};
