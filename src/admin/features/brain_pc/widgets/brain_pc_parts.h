#pragma once

#include "admin/ui/widgets/status_dot.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QHBoxLayout;

namespace korvane {

class Win98Button;

// The most characters of one server text that a label of the page shows.
constexpr qsizetype kMaxShownChars = 512;

// A text as a label shows it: cut after kMaxShownChars, with "…" in place of the rest. A label
// lays out its whole text at every layout pass, so a hostname of megabytes would stall the window.
QString shownText(const QString& text);

// A label of the Brain PC page. Its text is always plain: most of what the page shows (names,
// states, errors, system information) is the server's, and none of its own texts is rich. The
// text is cut as shownText does.
QLabel* brainLabel(const QString& text, int px = 12, int weight = 400, const QColor& colour = QColor(0xFF000000));

// A box filled with a colour at a share of opacity and framed in that colour; its content goes
// into contentLayout().
class TintedFrame : public QWidget {
    Q_OBJECT
public:
    TintedFrame(const QColor& colour, double fillOpacity, int frameWidth, QWidget* parent = nullptr);
    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);
    QHBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    double m_fillOpacity;
    int m_frameWidth;
    QHBoxLayout* m_layout;
};

// A centred, sunken panel with a large icon, a bold title, an optional grey detail text and an
// optional button: the error and empty views of the Brain PC tabs.
class MessageView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString icon;
        QColor iconColour;
        QString title;
        QColor titleColour;
        bool titleBold = true;
        QString buttonLabel; // none when empty
        QString buttonIcon;
        std::function<void()> onPressed;
    };
    explicit MessageView(const Options& options, QWidget* parent = nullptr);

    QString title() const;
    QString detail() const;
    void setDetail(const QString& text);
    Win98Button* button() const { return m_button; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    Win98Button* m_button = nullptr;
};

// A centred progress spinner above a line of text.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingView(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* m_text = nullptr;
};

} // namespace korvane
