#pragma once

#include <QFont>
#include <QLabel>
#include <QList>
#include <QStringList>

namespace korvane {

// A plain-text label that never grows past the width it is given: it wraps at word boundaries
// and, for a word longer than a line, anywhere inside it. At most maximumLines lines are shown
// (0: no limit); a text that does not fit ends in an ellipsis and shows whole as the tool tip.
// Without wrapping it is one line, as wide as the text wants and elided when narrower.
class BoundedTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit BoundedTextLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void setWrapping(bool wrapping);
    bool wrapping() const { return m_wrapping; }
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }
    // The width asked for by a wrapping label when nothing limits it.
    void setPreferredWidth(int width);

    // The lines as drawn at the current width (the last one elided when the text is cut).
    QStringList shownLines() const;
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wrapping; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QStringList linesFor(int width, bool* cut = nullptr) const;
    QStringList layOut(const QString& text, int width, bool* cut) const;
    int naturalWidth() const;
    int textWidth() const;

    // One layout asked for, kept: the layout, the painting and the tool tip ask for the same few
    // widths again and again, and a long text is expensive to lay out.
    struct Layout {
        QString text;
        QFont font;
        int width;
        bool wrapping;
        int maximumLines;
        QStringList lines;
        bool cut;
    };
    mutable QList<Layout> m_layouts; // the latest first
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable int m_naturalWidth = -1;

    bool m_wrapping = true;
    int m_maximumLines = 0;
    int m_preferredWidth = 480;
};

} // namespace korvane
