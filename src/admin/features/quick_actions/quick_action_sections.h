#pragma once

#include "admin/ui/theme/framed_dialog.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace korvane {

class ThemedButton;
class Win98Button;

// The broadcast composer. It owns its text field for as long as the page shows it; the text is
// neither checked nor used.
class BroadcastSection : public QWidget {
    Q_OBJECT
public:
    explicit BroadcastSection(QWidget* parent = nullptr);
    QPlainTextEdit* messageField() const { return m_message; }
    Win98Button* sendButton() const { return m_send; }

private:
    QPlainTextEdit* m_message;
    Win98Button* m_send;
};

// The user lookup: a search field and three user actions, none of which does anything yet.
class UserLookupSection : public QWidget {
    Q_OBJECT
public:
    explicit UserLookupSection(QWidget* parent = nullptr);
    QLineEdit* queryField() const { return m_query; }

private:
    QLineEdit* m_query;
};

// The kill-switch confirmation: silver, a red warning in the title, a red confirming button.
class KillSwitchDialog : public FramedDialog {
    Q_OBJECT
public:
    explicit KillSwitchDialog(QWidget* parent);
    ThemedButton* cancelButton() const { return m_cancel; }
    ThemedButton* activateButton() const { return m_activate; }

private:
    ThemedButton* m_cancel;
    ThemedButton* m_activate;
};

} // namespace korvane
