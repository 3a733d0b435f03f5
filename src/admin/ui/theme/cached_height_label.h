#pragma once

#include <QLabel>
#include <QList>
#include <QMargins>

namespace korvane {

// A label that keeps the heights for width it has measured. While a window is first laid out,
// nested layouts ask a word-wrapped label for the same few widths again and again, and QLabel
// lays its text out afresh for every question.
class CachedHeightLabel : public QLabel {
    Q_OBJECT
public:
    explicit CachedHeightLabel(const QString& text = QString(), QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    // What QLabel's answer depends on besides the font and style, whose changes clear the heights.
    struct Source {
        QString text;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wordWrap = false;
        int margin = 0;
        int indent = -1;
        QMargins contents;
        bool operator==(const Source&) const = default;
    };
    struct Height {
        int width;
        int height;
    };
    Source source() const;

    mutable Source m_source;
    mutable QList<Height> m_heights;
};

} // namespace korvane
