#include "admin/features/dashboard/changelog_view.h"

#include "admin/ui/theme/win98_admin_theme.h"

#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// Lines break between words; only a word wider than the whole line is broken inside.
QTextOption wrapOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Draws each entry as plain text; the height follows the wrapped text at the view's width.
class ChangelogDelegate : public QStyledItemDelegate {
public:
    explicit ChangelogDelegate(ChangelogView* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = m_view->viewport()->width();
        return {width, m_view->rowHeight(index.data().toString(), width)};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setFont(m_view->font());
        painter->setPen(QColor(Win98AdminTheme::black));
        const QRect text = option.rect.adjusted(ChangelogView::indent, 0, 0, -ChangelogView::gapBelow);
        painter->drawText(QRectF(text), index.data().toString(), wrapOption());
        painter->restore();
    }

private:
    ChangelogView* m_view;
};

// No line breaks, tabs or other control characters: such a line is laid out as one run. A plain
// loop over the code units, as every row of a long changelog passes here.
bool isSingleRun(const QString& line)
{
    const QChar* c = line.constData();
    for (const QChar* end = c + line.size(); c != end; ++c)
        if (c->unicode() < 0x20 || *c == QChar::LineSeparator || *c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

ChangelogView::ChangelogView(const QStringList& lines, int maxHeight, QWidget* parent)
    : QListView(parent), m_model(new QStringListModel(lines, this)), m_maxHeight(maxHeight)
{
    setObjectName(QStringLiteral("changelog"));
    setFont(Win98AdminTheme::font(12));
    m_lineHeight = lineHeight(font());
    setItemDelegate(new ChangelogDelegate(this));
    // The layout settings come before the model: changing the scroll mode with rows present lays
    // them all out at once, in a single pass.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setModel(m_model);
    // On the dialog's silver, like the texts above it.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The dialog is at least as wide as the hint, so the entries wrap into no more lines than
    // measured here.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    // Entries that fit need no scroll bar, whose width would make them wrap into more lines.
    if (height() < m_maxHeight)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QStringList ChangelogView::lines() const
{
    return m_model->stringList();
}

int ChangelogView::rowHeight(const QString& line, int width) const
{
    const QFontMetrics fm = fontMetrics();
    const int available = std::max(1, width - indent);
    // Most entries fit on one line: measuring the advance is far cheaper than a wrapped layout
    // (a long changelog is measured row by row as the view lays it out).
    const qsizetype lines =
        isSingleRun(line) && fm.horizontalAdvance(line) < available ? 1 : wrappedLines(font(), line, available).size();
    return std::max(int(std::ceil(lines * m_lineHeight)), fm.height()) + gapBelow;
}

qreal ChangelogView::lineHeight(const QFont& font)
{
    QTextLayout layout(QStringLiteral("X"), font);
    layout.beginLayout();
    const qreal height = layout.createLine().height();
    layout.endLayout();
    return height;
}

QStringList ChangelogView::wrappedLines(const QFont& font, const QString& text, int width)
{
    // The layout QPainter::drawText makes with the same option: the lines as painted.
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    layout.setTextOption(wrapOption());
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << laidOut.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

int ChangelogView::contentHeight(int width) const
{
    // Only as far as the cap: a long changelog is not measured to its end.
    int total = 0;
    for (const QString& line : m_model->stringList()) {
        total += rowHeight(line, width);
        if (total >= m_maxHeight)
            return m_maxHeight;
    }
    return total;
}

QSize ChangelogView::sizeHint() const
{
    int natural = 0;
    const QStringList& all = m_model->stringList();
    for (int i = 0; i < all.size() && i < 200; ++i)
        natural = std::max(natural, fontMetrics().horizontalAdvance(all[i]) + indent);
    const int width = std::min(natural, preferredWidth);
    return {width, contentHeight(width)};
}

} // namespace korvane
