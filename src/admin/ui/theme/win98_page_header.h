#pragma once

#include "admin/ui/theme/win98_admin_theme.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace korvane {

// The header bar that opens an administration page: silver with a 1-pixel grey line below,
// the page's icon and bold title at the left and its page-wide buttons at the right (8 pixels
// apart). Every header has the same height, with or without buttons, so the page body starts at
// the same place on every page.
class Win98PageHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 20;

    // The one height of every page header: room for a row of Win98Buttons, 8 pixels above and
    // below and the line.
    static int barHeight();

    Win98PageHeader(const QString& icon, const QString& title, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    QString title() const;
    void setTitle(const QString& title);
    void setIconColor(const QColor& color);
    QLabel* titleLabel() const { return m_title; }

    // A widget placed after the title, on the left (e.g. a warning note).
    void addLeading(QWidget* widget);
    // A page-wide button at the right, after those already added.
    void addTrailing(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QColor m_iconColor = QColor(Win98AdminTheme::black);
    QLabel* m_iconLabel;
    QLabel* m_title;
    QHBoxLayout* m_leading;
    QHBoxLayout* m_trailing;
};

} // namespace korvane
