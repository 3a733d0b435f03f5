#pragma once

// The private views of the dashboard.

#include "admin/ui/widgets/info_row.h"

#include <QColor>
#include "admin/ui/theme/framed_dialog.h"

#include <QDialog>
#include <QString>
#include <QWidget>

class QLabel;

namespace korvane::dashboard_screen {

// A white box with a raised bevel: icon and grey label, and below them the value in bold.
class StatCard : public QWidget {
    Q_OBJECT
public:
    StatCard(const QString& label, const QString& value, const QString& icon, const QColor& colour,
             QWidget* parent = nullptr);
    QString label() const;
    QString value() const;
    void setValue(const QString& value);
    QColor colour() const { return m_colour; }

private:
    QColor m_colour;
    QLabel* m_label;
    QLabel* m_value;
};

using korvane::InfoRow;

// One sample line of recent activity: time, text and actor.
class ActivityRow : public QWidget {
    Q_OBJECT
public:
    ActivityRow(const QString& time, const QString& text, const QString& actor, QWidget* parent = nullptr);
};

// The modal "Checking for updates..." dialog. Neither a click outside, Escape nor the window's
// close button ends it; finish() does.
class UpdateProgressDialog : public FramedDialog {
    Q_OBJECT
public:
    explicit UpdateProgressDialog(QWidget* parent);
    void finish();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_finishing = false;
};

} // namespace korvane::dashboard_screen
