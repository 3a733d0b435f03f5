#include "admin/features/dashboard/dashboard_parts.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane::dashboard_screen {

using namespace theme_colours;

// ---------------------------------------------------------------- StatCard

StatCard::StatCard(const QString& label, const QString& value, const QString& icon, const QColor& colour,
                   QWidget* parent)
    : QWidget(parent), m_colour(colour)
{
    setObjectName(QStringLiteral("statCard:") + label);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(makeIconLabel(icon, 24, colour));
    m_label = makeLabel(label, 11, 400, kGrey);
    top->addWidget(m_label, 1);
    column->addLayout(top);
    m_value = makeLabel(value, 28, 700, colour);
    column->addWidget(m_value);
    outer->addWidget(new Win98Panel(content, {.sunken = false, .padding = QMargins(16, 16, 16, 16)}));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QString StatCard::label() const
{
    return m_label->text();
}

QString StatCard::value() const
{
    return m_value->text();
}

void StatCard::setValue(const QString& value)
{
    m_value->setText(value);
}

// ---------------------------------------------------------------- ActivityRow

ActivityRow::ActivityRow(const QString& time, const QString& text, const QString& actor, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("activityRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    auto* timeLabel = makeLabel(time, 10, 400, kGrey);
    timeLabel->setFont(monoFont(10));
    row->addWidget(timeLabel);
    row->addWidget(makeLabel(text, 12), 1);
    row->addWidget(makeLabel(actor, 10, 400, kGrey));
}

// ---------------------------------------------------------------- UpdateProgressDialog

UpdateProgressDialog::UpdateProgressDialog(QWidget* parent) : FramedDialog(parent)
{
    setObjectName(QStringLiteral("updateProgressDialog"));
    setWindowTitle(QStringLiteral("Checking for updates..."));
    setModal(true);
    setSilverBackground(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    row->addWidget(new ProgressSpinner(this));
    row->addWidget(makeLabel(QStringLiteral("Checking for updates..."), 13));
}

void UpdateProgressDialog::finish()
{
    m_finishing = true;
    done(QDialog::Accepted);
}

void UpdateProgressDialog::reject()
{
    if (m_finishing)
        QDialog::reject();
}

void UpdateProgressDialog::closeEvent(QCloseEvent* event)
{
    if (!m_finishing)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace korvane::dashboard_screen
