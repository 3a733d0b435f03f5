#include "admin/ui/theme/confirm_dialog.h"

#include "admin/ui/theme/bounded_text_label.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

ConfirmDialog::ConfirmDialog(const ConfirmDialogOptions& options, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(options.title);
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::silver));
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
    QDialog::setVisible(visible);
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
