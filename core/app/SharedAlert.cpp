/*
 * Passes the stored texts to the presenter; without one, showing does nothing.
 */
#include "core/app/SharedAlert.h"

#include <utility>

SharedAlert::SharedAlert(Presenter presenter)
    : m_presenter(std::move(presenter))
{
}

void SharedAlert::beginSheetModalForWindow(QWidget* window) const
{
    if (m_presenter)
        m_presenter(window, m_message, m_informative);
}
