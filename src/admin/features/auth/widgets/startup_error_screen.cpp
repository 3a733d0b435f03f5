#include "admin/features/auth/widgets/startup_error_screen.h"

#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/auth/widgets/auth_window_parts.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

QString StartupErrorScreen::settingsHint()
{
    return QStringLiteral("Check the backend settings (KORVANE_BACKEND_URL, KORVANE_BACKEND_ANON_KEY) "
                          "and start Korvane Admin again.");
}

QString StartupErrorScreen::alreadyRunningHint()
{
    return QStringLiteral("Close the Korvane Admin that is already running (or end its process) and start "
                          "Korvane Admin again.");
}

StartupErrorScreen::StartupErrorScreen(const QString& message, const QString& hint, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Korvane Admin"));
    auto* outer = new QVBoxLayout(this);
    auto* box = buildErrorCard(QStringLiteral("Cannot start Korvane Admin"), message, 520, &m_message, this);
    auto* col = box->contentLayout();
    auto* hintLabel = authLabel(hint, 12, 400, QColor(Win98AdminTheme::grey), box);
    hintLabel->setAlignment(Qt::AlignCenter);
    hintLabel->setWordWrap(true);
    col->addWidget(hintLabel);
    m_close = new ThemedButton(QStringLiteral("Close"), ThemedButton::Kind::Raised, box);
    connect(m_close, &QPushButton::clicked, qApp, &QCoreApplication::quit);
    col->addWidget(m_close, 0, Qt::AlignHCenter);
    outer->addWidget(box, 0, Qt::AlignCenter);
}

QString StartupErrorScreen::message() const
{
    return m_message->text();
}

void StartupErrorScreen::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(Win98AdminTheme::silver));
}

} // namespace korvane
