#pragma once

#include <QListView>
#include <QStringList>

class QStringListModel;

namespace korvane {

// The release notes of the update dialog: one plain-text line per changelog entry, indented 8
// pixels with 4 pixels below, wrapped to the width. As tall as its lines at its preferred width,
// at most maxHeight, then it scrolls; rows are laid out in batches, so a changelog of 200,000
// lines opens at once.
class ChangelogView : public QListView {
    Q_OBJECT
public:
    static constexpr int indent = 8;
    static constexpr int gapBelow = 4;
    static constexpr int preferredWidth = 480;

    explicit ChangelogView(const QStringList& lines, int maxHeight, QWidget* parent = nullptr);

    QStringList lines() const;
    int maxHeight() const { return m_maxHeight; }
    // The height of one entry drawn at the given width.
    int rowHeight(const QString& line, int width) const;

    // An entry broken into the lines drawn at the given text width.
    static QStringList wrappedLines(const QFont& font, const QString& text, int width);
    static qreal lineHeight(const QFont& font);

    // The height of all entries at the given width, or maxHeight when they need more.
    int contentHeight(int width) const;

    QSize sizeHint() const override;

private:
    QStringListModel* m_model;
    int m_maxHeight;
    qreal m_lineHeight = 0;
};

} // namespace korvane
