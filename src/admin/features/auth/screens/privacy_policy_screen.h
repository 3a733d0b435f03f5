#pragma once

#include <QStringList>
#include <QWidget>

class QScrollArea;

namespace korvane {

class AuthTitleBar;
class Win98AuthButton;

// The console's privacy notice, pushed above the sign-in window. Static: it reads no provider.
// The title-bar "X" and CLOSE both close it.
class PrivacyPolicyScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyPolicyScreen(QWidget* parent = nullptr);

    AuthTitleBar* titleBar() const { return m_titleBar; }
    QScrollArea* body() const { return m_body; }
    Win98AuthButton* closeButton() const { return m_close; }

private:
    void build();
    QWidget* _buildSection(const QString& heading, const QStringList& lines, QWidget* parent);
    void close();

    AuthTitleBar* m_titleBar = nullptr;
    QScrollArea* m_body = nullptr;
    Win98AuthButton* m_close = nullptr;
};

} // namespace korvane
