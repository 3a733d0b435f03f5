#include "admin/ui/theme/confirm_dialog.h"

#include "admin/ui/theme/bounded_text_label.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace korvane {

ConfirmDialog::ConfirmDialog(const ConfirmDialogOptions& options, QWidget* parent) : FramedDialog(parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(options.title);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(options.silver ? Win98AdminTheme::silver : Win98AdminTheme::white));
    pal.setColor(QPalette::WindowText, QColor(Win98AdminTheme::black));
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);

    // Both may hold outside text of any length: bounded, so the dialog stays on the screen.
    auto* title = new BoundedTextLabel(options.title, this);
    title->setMaximumLines(maxTitleLines);
    m_title = title;
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setFont(Win98AdminTheme::font(16, 700));
    column->addWidget(m_title);

    auto* message = new BoundedTextLabel(options.message, this);
    message->setMaximumLines(options.singleLineMessage ? 1 : maxMessageLines);
    message->setWrapping(!options.singleLineMessage);
    m_message = message;
    m_message->setObjectName(QStringLiteral("dialogMessage"));
    m_message->setFont(Win98AdminTheme::font(13));
    m_message->setVisible(!options.message.isEmpty());
    column->addWidget(m_message);

    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    column->addLayout(m_content);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new ThemedButton(QStringLiteral("Cancel"), ThemedButton::Kind::Text, this);
    m_confirm = new ThemedButton(options.confirmLabel, ThemedButton::Kind::Raised, this);
    if (options.destructive)
        m_confirm->setColors(QColor(Win98AdminTheme::danger), QColor(Win98AdminTheme::white));
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    const bool closeOnConfirm = options.closeOnConfirm;
    connect(m_confirm, &QPushButton::clicked, this, [this, closeOnConfirm] {
        QPointer<ConfirmDialog> self(this);
        emit confirmed();
        if (self && closeOnConfirm)
            accept();
    });
    setMinimumWidth(320);
}

void ConfirmDialog::showEvent(QShowEvent* event)
{
    arrangeFocus();
    // ask() opens the dialog before its caller adds the content: arrange again once it has.
    QMetaObject::invokeMethod(this, &ConfirmDialog::arrangeFocus, Qt::QueuedConnection);
    FramedDialog::showEvent(event);
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event)
{
    // A focused button takes its own Enter; from a check box or a list, Enter reaching the
    // dialog must not press the default button behind the operator's back.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QLineEdit*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConfirmDialog::arrangeFocus()
{
    // Content is added after the buttons were made: put the buttons last in the Tab chain and
    // start on the first field, in reading order.
    QWidget* firstField = nullptr;
    QWidget* previous = nullptr;
    auto visit = [&](QWidget* w) {
        QList<QWidget*> stops{w};
        stops += w->findChildren<QWidget*>();
        for (QWidget* stop : stops) {
            if (!(stop->focusPolicy() & Qt::TabFocus) || !stop->isEnabled())
                continue;
            if (previous)
                setTabOrder(previous, stop);
            previous = stop;
            if (!firstField)
                firstField = stop;
        }
    };
    std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* w = item->widget())
                visit(w);
            else if (QLayout* inner = item->layout())
                walk(inner);
        }
    };
    walk(m_content);
    if (previous)
        setTabOrder(previous, m_cancel);
    setTabOrder(m_cancel, m_confirm);
    if (firstField && !firstField->isVisible() && isVisible() && m_arrangeRounds++ < 3) {
        // Content added to a shown dialog is shown from the event loop; focus it once it is.
        QMetaObject::invokeMethod(this, &ConfirmDialog::arrangeFocus, Qt::QueuedConnection);
        return;
    }
    QWidget* focused = focusWidget();
    if (firstField && (!focused || focused == m_cancel || focused == m_confirm))
        firstField->setFocus(Qt::TabFocusReason);
}

QSize ConfirmDialog::screenSpace() const
{
    const QWidget* anchor = parentWidget() ? parentWidget()->window() : this;
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

void ConfirmDialog::fitToScreen()
{
    // As large as the contents ask for, never larger than the screen.
    const QSize space = screenSpace();
    setMaximumSize(space);
    if (layout())
        layout()->activate();
    QSize size = sizeHint().boundedTo(space).expandedTo(minimumSize().boundedTo(space));
    if (hasHeightForWidth())
        size.setHeight(std::clamp(heightForWidth(size.width()), minimumHeight(), space.height()));
    resize(size);
}

void ConfirmDialog::setVisible(bool visible)
{
    if (visible && !testAttribute(Qt::WA_Resized))
        fitToScreen();
    FramedDialog::setVisible(visible);
}

ConfirmDialog* ConfirmDialog::ask(QWidget* parent, const ConfirmDialogOptions& options, std::function<void()> onConfirm)
{
    auto* dialog = new ConfirmDialog(options, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, dialog, [onConfirm = std::move(onConfirm)] {
        if (onConfirm)
            onConfirm();
    });
    dialog->open();
    return dialog;
}

} // namespace korvane
