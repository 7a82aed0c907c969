#pragma once

// A plain view that fills its whole area with its background colour when one is
// set (the grey cover laid over settings a device does not support). Main thread.

#include <QColor>
#include <QWidget>

class BaseView : public QWidget {
    Q_OBJECT
public:
    explicit BaseView(QWidget* parent = nullptr);

    // An invalid colour (the default) means no background.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
};
