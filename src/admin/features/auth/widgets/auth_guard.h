#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <functional>

class QLabel;
class QVBoxLayout;

namespace korvane {

class ThemedButton;

class SupabaseClient;

// The gate's waiting view: silver with a centred navy spinner. While a browser sign-in waits for
// its callback it also offers "Cancel", for a browser that never comes back.
class AuthLoadingScreen : public QWidget {
    Q_OBJECT
public:
    // `client` may be null (no "Cancel" then).
    explicit AuthLoadingScreen(SupabaseClient* client = nullptr, QWidget* parent = nullptr);
    ThemedButton* cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedButton* m_cancel;
};

// The gate's error view: a white box with a red error icon, "Authentication Error" and the
// message (plain text: it may come from a link anyone can send). The gate connects "Retry".
class AuthErrorScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuthErrorScreen(const QString& message, QWidget* parent = nullptr);
    QString message() const;
    void setMessage(const QString& message);
    ThemedButton* retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message;
    ThemedButton* m_retry;
};

// The sign-in gate: one view per AuthState — the waiting view for initial and loading, the
// child (the main window) for authenticated, LoginScreen for unauthenticated and the error
// view for error. The view is replaced only when the case changes, so a repeated
// authenticated state keeps the main window and its page as they are.
class AuthGuard : public ConsumerWidget {
    Q_OBJECT
public:
    // Builds the view shown to a signed-in administrator.
    using ChildBuilder = std::function<QWidget*(QWidget* parent)>;

    AuthGuard(ProviderContainer& container, ChildBuilder child, QWidget* parent = nullptr);

    QWidget* currentView() const { return m_current; }

protected:
    void build() override;

private:
    enum class View { None, Loading, Child, Login, Error };

    ChildBuilder m_child;
    QVBoxLayout* m_layout;
    QWidget* m_current = nullptr;
    View m_view = View::None;
};

} // namespace korvane
