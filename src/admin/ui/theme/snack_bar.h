#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace korvane {

enum class SnackBarKind { Success, Warning, Error };

// A message bar over the bottom edge of a window, shown for a while (4 seconds by default).
// There is one per window: a new message replaces the one shown.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;

    // Green 0xFF008000, orange 0xFFFF8000, red 0xFFFF0000.
    static QColor colorFor(SnackBarKind kind);

    // The bar currently shown over anchor's window, or null.
    static SnackBar* current(QWidget* anchor);

    QString text() const;
    QColor background() const { return m_background; }
    int durationMs() const { return m_durationMs; }
    // Closes the bar now (as its timer does).
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend SnackBar* showSnackBar(QWidget*, const QString&, const QColor&, int);
    explicit SnackBar(QWidget* window);
    void present(const QString& text, const QColor& background, int durationMs);
    void place();

    QLabel* m_label;
    QTimer* m_timer;
    QColor m_background;
    int m_durationMs = defaultDurationMs;
};

// Shows text over the window that anchor belongs to, replacing any message shown there.
SnackBar* showSnackBar(QWidget* anchor, const QString& text, SnackBarKind kind,
                       int durationMs = SnackBar::defaultDurationMs);
SnackBar* showSnackBar(QWidget* anchor, const QString& text, const QColor& background,
                       int durationMs = SnackBar::defaultDurationMs);

} // namespace korvane
