#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace korvane {

// Lifts QLineEdit's silent cut at 32,767 characters: what is typed or pasted is kept whole.
void keepWholeText(QLineEdit* edit);

enum class Win98KeyboardType { Text, EmailAddress };

struct Win98TextFieldOptions {
    bool obscureText = false;      // each character shows as "•"
    QWidget* suffixIcon = nullptr; // a small button at the right end; the field takes ownership
    Win98KeyboardType keyboardType = Win98KeyboardType::Text;
    std::optional<QString> errorText;
};

// A labelled single-line text field of the sign-in windows: 14-pixel caption, a 4-pixel gap,
// a white box with a 2-pixel sunken bevel (dark grey top-left, white bottom-right) and, when
// errorText is present, a 4-pixel gap and the message in 12-pixel red. The field keeps its own
// text; every change calls onChanged with the whole text.
class Win98TextField : public QWidget {
    Q_OBJECT
public:
    Win98TextField(const QString& label, const QString& hint, std::function<void(const QString&)> onChanged,
                   const Win98TextFieldOptions& options = {}, QWidget* parent = nullptr);

    QString label() const;
    QString hint() const;
    std::optional<QString> errorText() const { return m_errorText; }
    void setErrorText(const std::optional<QString>& errorText);
    bool obscureText() const { return m_obscureText; }
    void setObscureText(bool obscureText);
    Win98KeyboardType keyboardType() const { return m_keyboardType; }

    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* suffixIcon() const { return m_suffix; }
    // The bevelled box around the line edit.
    QWidget* box() const { return m_box; }

private:
    QLabel* m_label;
    QWidget* m_box;
    QLineEdit* m_edit;
    QWidget* m_suffix;
    QWidget* m_gap;
    QLabel* m_error;
    std::optional<QString> m_errorText;
    bool m_obscureText;
    Win98KeyboardType m_keyboardType;
    std::function<void(const QString&)> m_onChanged;
};

} // namespace korvane
