#include "admin/features/engine/engine_screen_parts.h"
#include "admin/ui/navigation/focus_parking.h"

#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane::engine_screen {

namespace {
QFont courier(int px, int weight = 400)
{
    QFont f = monoFont(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    label->setPalette(pal);
}
} // namespace

// ------------------------------------------------------------------------ StatusIndicator
StatusIndicator::StatusIndicator(bool running, QWidget* parent)
    : QWidget(parent), m_running(running), m_label(makeLabel(QString(), 10, 700, QColor(Win98AdminTheme::white)))
{
    setObjectName(QStringLiteral("statusIndicator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(new StatusDot(8, QColor(Win98AdminTheme::white), false), 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setRunning(running);
}

void StatusIndicator::setRunning(bool running)
{
    m_running = running;
    m_label->setText(text());
    update();
}

QString StatusIndicator::text() const
{
    return m_running ? QStringLiteral("RUNNING") : QStringLiteral("NOT LOADED");
}

QColor StatusIndicator::background() const
{
    return QColor(m_running ? Win98AdminTheme::success : Win98AdminTheme::errorRed);
}

void StatusIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    const QRectF r(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// ------------------------------------------------------------------------- FfiFunctionRow
FfiFunctionRow::FfiFunctionRow(const QString& name, const QString& description, bool available, QWidget* parent)
    : QWidget(parent), m_name(name), m_available(available), m_dot(new StatusDot(8, QColor(), false))
{
    setObjectName(QStringLiteral("ffiRow:") + name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    auto* nameLabel = new QLabel(name);
    nameLabel->setFont(courier(11, 700));
    row->addWidget(nameLabel);
    row->addSpacing(8);
    row->addWidget(makeLabel(description, 10, 400, QColor(Win98AdminTheme::grey)));
    row->addStretch(1);
    setAvailable(available);
}

QColor FfiFunctionRow::dotColour() const
{
    return m_dot->colour();
}

void FfiFunctionRow::setAvailable(bool available)
{
    m_available = available;
    m_dot->setColour(QColor(available ? Win98AdminTheme::success : Win98AdminTheme::errorRed));
}

// ------------------------------------------------------------------------ CryptoTestPanel
CryptoTestPanel::CryptoTestPanel(QWidget* parent)
    : QWidget(parent), m_button(new Win98Button(QStringLiteral("Generate Key"), [this] { _generate(); })),
      m_resultBox(nullptr), m_result(new QLabel)
{
    setObjectName(QStringLiteral("cryptoTestPanel"));
    m_button->setObjectName(QStringLiteral("generateKeyButton"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(makeIconLabel(QStringLiteral("vpn_key"), 16, QColor(Win98AdminTheme::warning)));
    row->addWidget(makeLabel(QStringLiteral("Test key generation:"), 12));
    row->addStretch(1);
    row->addWidget(m_button);
    column->addLayout(row);

    auto* resultContent = new QWidget;
    auto* resultColumn = new QVBoxLayout(resultContent);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(4);
    resultColumn->addWidget(
        makeLabel(QStringLiteral("Generated 256-bit Key:"), 11, 400, QColor(Win98AdminTheme::grey)));
    m_result->setObjectName(QStringLiteral("keyResult"));
    m_result->setFont(courier(10));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColour(m_result, QColor(Win98AdminTheme::success));
    resultColumn->addWidget(m_result);
    m_resultBox = new Win98Panel(resultContent, {true, QColor(Win98AdminTheme::white), QMargins(8, 8, 8, 8)});
    m_resultBox->setObjectName(QStringLiteral("keyResultBox"));
    m_resultBox->setVisible(false);
    column->addWidget(m_resultBox);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Win98GroupBox(QStringLiteral("Crypto Test"), content));
    _update();
}

void CryptoTestPanel::setEngine(std::shared_ptr<NativeEngine> engine)
{
    m_engine = std::move(engine);
    _update();
}

QString CryptoTestPanel::result() const
{
    return m_hasResult ? m_result->text() : QString();
}

void CryptoTestPanel::_generate()
{
    if (!m_engine || m_generating)
        return;
    m_generating = true;
    _update();
    QString text;
    try {
        text = QString::fromLatin1(m_engine->generateKey().toHex());
    } catch (...) {
        text = QStringLiteral("Error: ") + errorText(std::current_exception());
    }
    m_result->setText(text);
    m_hasResult = true;
    m_resultBox->setVisible(true);
    m_generating = false;
    _update();
}

void CryptoTestPanel::_update()
{
    m_button->setLabel(m_generating ? QStringLiteral("Generating...") : QStringLiteral("Generate Key"));
    setEnabledKeepingFocus({m_button}, m_engine && m_engine->isInitialized() && !m_generating, this);
}

} // namespace korvane::engine_screen
