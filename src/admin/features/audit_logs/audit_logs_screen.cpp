#include "admin/features/audit_logs/audit_logs_screen.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/elided_label.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/features/audit_logs/audit_logs_provider.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/ui/widgets/data_table.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/ui/widgets/pill_label.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

// A counter: label and bold count in the badge colour on a 10 % tint inside a thin border.
class StatBadge : public QWidget {
public:
    StatBadge(const QString& label, const QString& count, const QColor& color) : m_color(color)
    {
        setObjectName(QStringLiteral("statBadge"));
        setProperty("text", label + QLatin1Char(' ') + count);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(6);
        auto* name = plainLabel(label, this);
        name->setFont(Win98AdminTheme::font(12));
        auto* value = plainLabel(count, this);
        value->setObjectName(QStringLiteral("count"));
        value->setFont(Win98AdminTheme::font(12, 700));
        for (QLabel* l : {name, value}) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, color);
            l->setPalette(pal);
            row->addWidget(l);
        }
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), withOpacity(m_color, 0.1));
        p.setPen(m_color);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor m_color;
};

QLabel* cellLabel(const QString& text, const QFont& font)
{
    auto* l = plainLabel(text);
    l->setFont(font);
    return l;
}

} // namespace

AuditLogsScreen::AuditLogsScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("AuditLogsScreen"));
    setSilverBackground(this);
    auto* column = makeColumn(this);

    auto* header = new Win98PageHeader(QStringLiteral("security"), QStringLiteral("Security Audit Logs"), this);
    m_search = new QLineEdit;
    keepWholeText(m_search);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setFixedWidth(200);
    m_search->setFont(Win98AdminTheme::font(12));
    m_search->setPlaceholderText(QStringLiteral("Search logs..."));
    m_search->addAction(materialIcon(QStringLiteral("search"), 14, QColor(Win98AdminTheme::grey)),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        rebuild();
    });
    header->addLeading(m_search);

    m_severity = new QComboBox;
    m_severity->setObjectName(QStringLiteral("severityFilter"));
    m_severity->setFont(Win98AdminTheme::font(12));
    m_severity->addItem(QStringLiteral("All Levels"), QStringLiteral("all"));
    m_severity->addItem(QStringLiteral("Info"), QStringLiteral("info"));
    m_severity->addItem(QStringLiteral("Warning"), QStringLiteral("warning"));
    m_severity->addItem(QStringLiteral("Critical"), QStringLiteral("critical"));
    connect(m_severity, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_selectedSeverity = m_severity->itemData(index).toString();
        rebuild();
    });
    header->addLeading(m_severity);
    // Exporting is not offered yet; the button is there but does nothing.
    header->addTrailing(new Win98Button(QStringLiteral("Export Logs"), [] {}, {QStringLiteral("download")}));
    column->addWidget(header);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("counterStrip"));
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, QColor(Win98AdminTheme::white));
    strip->setPalette(white);
    m_counters = new QHBoxLayout(strip);
    m_counters->setContentsMargins(8, 8, 8, 8);
    m_counters->setSpacing(8);
    column->addWidget(strip);

    m_table = new DataTable({QStringLiteral("Time"), QStringLiteral("Severity"), QStringLiteral("Action"),
                             QStringLiteral("Actor"), QStringLiteral("Target"), QStringLiteral("Details")});
    auto* tableBody = new QWidget;
    tableBody->setAutoFillBackground(true);
    tableBody->setPalette(white);
    auto* tableColumn = new QVBoxLayout(tableBody);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->addWidget(m_table);
    tableColumn->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(tableBody);
    auto* panel = new Win98Panel(scroll, {.sunken = true});
    auto* tableArea = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(tableArea);
    areaLayout->setContentsMargins(8, 8, 8, 8);
    areaLayout->addWidget(panel);
    column->addWidget(tableArea, 1);

    rebuild();
}

void AuditLogsScreen::build()
{
    const QList<AuditLog> logs = watch(auditLogsProvider);

    // The counters always cover the whole log, whatever the filter shows.
    const AuditLogCounts counts = countAuditLogs(logs);
    clearLayout(m_counters);
    m_counters->addWidget(
        _buildStatBadge(QStringLiteral("Total"), QString::number(counts.total), QColor(Win98AdminTheme::info)));
    m_counters->addWidget(
        _buildStatBadge(QStringLiteral("Info"), QString::number(counts.info), QColor(Win98AdminTheme::info)));
    m_counters->addWidget(_buildStatBadge(QStringLiteral("Warnings"), QString::number(counts.warnings),
                                          QColor(Win98AdminTheme::warning)));
    m_counters->addWidget(_buildStatBadge(QStringLiteral("Critical"), QString::number(counts.critical),
                                          QColor(Win98AdminTheme::errorRed)));
    m_counters->addStretch(1);

    m_table->clearRows();
    for (const AuditLog& log : filterAuditLogs(logs, m_selectedSeverity, m_searchText))
        m_table->addRow(_buildLogRow(log));
}

QWidget* AuditLogsScreen::_buildStatBadge(const QString& label, const QString& count, const QColor& color)
{
    return new StatBadge(label, count, color);
}

QList<QWidget*> AuditLogsScreen::_buildLogRow(const AuditLog& log)
{
    const SeverityLook look = severityLook(log.severity);

    auto* severity = new QWidget;
    severity->setProperty("text", log.severity.toUpper());
    auto* severityRow = new QHBoxLayout(severity);
    severityRow->setContentsMargins(0, 0, 0, 0);
    severityRow->setSpacing(4);
    auto* icon = new QLabel(severity);
    icon->setFixedSize(14, 14);
    icon->setPixmap(materialPixmap(look.icon, 14, look.color));
    severityRow->addWidget(icon);
    PillLabelStyle pill;
    pill.background = look.color;
    pill.foreground = QColor(Win98AdminTheme::white);
    pill.pixelSize = 10;
    severityRow->addWidget(new PillLabel(log.severity.toUpper(), pill, severity));

    auto* details = new ElidedLabel(log.details);
    details->setProperty("text", log.details);
    details->setFont(Win98AdminTheme::font(12));
    details->setFixedWidth(200);

    return {
        cellLabel(auditLogTimeText(log.timestamp), monoFont(12)), severity,
        cellLabel(log.action, Win98AdminTheme::font(12, 700)),    cellLabel(log.actor, Win98AdminTheme::font(12)),
        cellLabel(log.target, Win98AdminTheme::font(12)),         details,
    };
}

} // namespace korvane
