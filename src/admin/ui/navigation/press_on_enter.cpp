#include "admin/ui/navigation/press_on_enter.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace korvane {

namespace {

class PressOnEnter : public QObject {
public:
    explicit PressOnEnter(QAbstractButton* button) : QObject(button), m_button(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (!key->isAutoRepeat() && m_button->isEnabled())
            m_button->click(); // may delete the button: touch nothing after it
        return true;
    }

private:
    QAbstractButton* m_button;
};

} // namespace

bool isPressKey(const QKeyEvent* event)
{
    const int key = event->key();
    return !(event->modifiers() & ~Qt::KeypadModifier) &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

void pressOnEnter(QAbstractButton* button)
{
    button->installEventFilter(new PressOnEnter(button));
}

} // namespace korvane
