#pragma once

#include <QLabel>
#include <QList>
#include <QMargins>

#include <optional>

namespace korvane {

// A label that keeps the sizes it has measured. While a window is first laid out, nested layouts
// ask a label for its size hints and a word-wrapped one for its height at the same few widths
// again and again, and QLabel lays its text out afresh (three times for the minimum size) for
// nearly every question.
class CachedSizeLabel : public QLabel {
    Q_OBJECT
public:
    explicit CachedSizeLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    // What QLabel's answers depend on besides the font and style, whose changes clear the sizes.
    struct Source {
        QString text;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wordWrap = false;
        int margin = 0;
        int indent = -1;
        QMargins contents;
        qint64 pixmap = 0;
        bool operator==(const Source&) const = default;
    };
    struct Height {
        int width;
        int height;
    };
    // Forgets every kept size when the label has changed since they were measured.
    void followSource() const;
    void forget() const;

    mutable Source m_source;
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
    mutable QList<Height> m_heights;
};

} // namespace korvane
