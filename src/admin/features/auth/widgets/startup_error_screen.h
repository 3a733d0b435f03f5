#pragma once

#include <QWidget>

class QLabel;

namespace korvane {

class ThemedButton;

// Shown in place of the gate when the backend client cannot start (empty or malformed backend
// settings), or when a console already running does not answer this launch: what failed and
// what to do. "Close" ends the program.
class StartupErrorScreen : public QWidget {
    Q_OBJECT
public:
    explicit StartupErrorScreen(const QString& message, const QString& hint = settingsHint(),
                                QWidget* parent = nullptr);

    static QString settingsHint();
    static QString alreadyRunningHint();
    QString message() const;
    ThemedButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message;
    ThemedButton* m_close;
};

} // namespace korvane
