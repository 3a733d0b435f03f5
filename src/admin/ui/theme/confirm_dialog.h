#pragma once

#include "admin/ui/theme/framed_dialog.h"

#include <QString>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace korvane {

class ThemedButton;

struct ConfirmDialogOptions {
    QString title;
    QString message; // the dialog's text; may be empty when content is given
    QString confirmLabel = QStringLiteral("Confirm");
    bool destructive = false;   // red confirming button with white text
    bool closeOnConfirm = true; // false: the confirmed() handler decides when to close
    // The message is one line: the dialog widens up to the screen, beyond that it is elided.
    bool singleLineMessage = false;
    bool silver = false; // silver background; the standard white dialog surface otherwise
};

// A modal dialog on the white dialog surface (or silver when asked): title, message (and
// optional content widgets), and the actions "Cancel" (a flat text button that only closes)
// beside the confirming button. It opens with its first content field focused, Tab runs
// through the content before the buttons, and Escape cancels. Enter presses the focused button;
// the default button (when one is set) answers Enter only from a text field.
class ConfirmDialog : public FramedDialog {
    Q_OBJECT
public:
    static constexpr int maxTitleLines = 3;
    static constexpr int maxMessageLines = 12;

    ConfirmDialog(const ConfirmDialogOptions& options, QWidget* parent);

    // Opens a window-modal dialog over parent's window without blocking; onConfirm runs after
    // the dialog closed on the confirming button. The dialog deletes itself when closed.
    static ConfirmDialog* ask(QWidget* parent, const ConfirmDialogOptions& options, std::function<void()> onConfirm);

    ThemedButton* confirmButton() const { return m_confirm; }
    ThemedButton* cancelButton() const { return m_cancel; }
    QLabel* messageLabel() const { return m_message; }
    // Widgets added here sit below the message, above the buttons.
    QVBoxLayout* contentLayout() const { return m_content; }
    // The room the dialog may take: the available area of its window's screen.
    QSize screenSpace() const;

    // Sizes the dialog to its contents within screenSpace(); done when first shown, and again by
    // callers that add content to an open dialog.
    void fitToScreen();
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // The confirming button was clicked (before the dialog closes, when it closes by itself).
    void confirmed();

private:
    void arrangeFocus();
    int m_arrangeRounds = 0;

    QLabel* m_title;
    QLabel* m_message;
    QVBoxLayout* m_content;
    ThemedButton* m_cancel;
    ThemedButton* m_confirm;
};

} // namespace korvane
