#include "admin/ui/theme/win98_text_field.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QVBoxLayout>
#include <limits>

namespace korvane {

namespace {

// Obscured text shows "•" whatever the application style would use.
class BulletStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* bulletStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new BulletStyle;
        style->setParent(qApp);
    }
    return style;
}

// The white box with the dark-grey sunken bevel.
class SunkenBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(Win98AdminTheme::white));
        paintBevel(p, rect(), 2, QColor(Win98AdminTheme::authDarkEdge), QColor(Win98AdminTheme::white));
    }
};

} // namespace

void keepWholeText(QLineEdit* edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

Win98TextField::Win98TextField(const QString& label, const QString& hint, std::function<void(const QString&)> onChanged,
                               const Win98TextFieldOptions& options, QWidget* parent)
    : QWidget(parent), m_suffix(options.suffixIcon), m_obscureText(options.obscureText),
      m_keyboardType(options.keyboardType), m_onChanged(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_label = plainLabel(label, this);
    m_label->setFont(Win98AdminTheme::font(14));
    QPalette lp = m_label->palette();
    lp.setColor(QPalette::WindowText, QColor(Win98AdminTheme::black));
    m_label->setPalette(lp);
    column->addWidget(m_label);
    column->addSpacing(4);

    m_box = new SunkenBox(this);
    m_box->setObjectName(QStringLiteral("textFieldBox"));
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    m_edit = new QLineEdit(m_box);
    m_edit->setStyle(bulletStyle());
    m_edit->setFrame(false);
    keepWholeText(m_edit);
    m_edit->setFont(Win98AdminTheme::font(14));
    m_edit->setTextMargins(6, 6, 6, 6);
    m_edit->setPlaceholderText(hint);
    QPalette ep = m_edit->palette();
    ep.setColor(QPalette::Base, QColor(Win98AdminTheme::white));
    ep.setColor(QPalette::Text, QColor(Win98AdminTheme::black));
    ep.setColor(QPalette::PlaceholderText, QColor(Win98AdminTheme::authDisabledText));
    m_edit->setPalette(ep);
    if (m_keyboardType == Win98KeyboardType::EmailAddress)
        m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    setObscureText(m_obscureText);
    row->addWidget(m_edit, 1);
    if (m_suffix) {
        m_suffix->setParent(m_box);
        // Made before the field: Tab reaches it after the field, in reading order.
        QWidget::setTabOrder(m_edit, m_suffix);
        row->addWidget(m_suffix, 0, Qt::AlignVCenter);
        row->addSpacing(4);
    }
    column->addWidget(m_box);

    m_gap = new QWidget(this);
    m_gap->setFixedHeight(4);
    column->addWidget(m_gap);
    m_error = plainLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setFont(Win98AdminTheme::font(12));
    m_error->setWordWrap(true);
    QPalette errp = m_error->palette();
    errp.setColor(QPalette::WindowText, QColor(Win98AdminTheme::authErrorText));
    m_error->setPalette(errp);
    column->addWidget(m_error);
    setErrorText(options.errorText);

    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_onChanged)
            m_onChanged(text);
    });
}

QString Win98TextField::label() const
{
    return m_label->text();
}

QString Win98TextField::hint() const
{
    return m_edit->placeholderText();
}

QString Win98TextField::text() const
{
    return m_edit->text();
}

void Win98TextField::setErrorText(const std::optional<QString>& errorText)
{
    m_errorText = errorText;
    m_error->setText(errorText.value_or(QString()));
    m_error->setVisible(errorText.has_value());
    m_gap->setVisible(errorText.has_value());
}

void Win98TextField::setObscureText(bool obscureText)
{
    m_obscureText = obscureText;
    m_edit->setEchoMode(obscureText ? QLineEdit::Password : QLineEdit::Normal);
}

} // namespace korvane
