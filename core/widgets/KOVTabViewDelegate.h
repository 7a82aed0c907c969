#pragma once

// The delegate of a KOVTabView: decides whether the mouse may reach the controls
// inside the view.

class KOVTabView;

class KOVTabViewDelegate {
public:
    virtual ~KOVTabViewDelegate() = default;
    // false: the view swallows every click on its content. A delegate that does not
    // override it lets the view behave like a plain view.
    virtual bool shouldRespondHitTestForView(KOVTabView* view)
    {
        (void)view;
        return true;
    }
};
