#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;

namespace korvane {

class ElidedLabel;
class Win98Panel;

// A 22-pixel silver bar with a grey top line and one sunken pane per text; the first pane
// takes three shares of the width, every further pane one.
class Win98StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 22;

    explicit Win98StatusBar(const QStringList& items, QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList& items);
    QList<Win98Panel*> panes() const { return m_panes; }
    QString paneText(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_items;
    QHBoxLayout* m_layout;
    QList<Win98Panel*> m_panes;
    QList<ElidedLabel*> m_labels;
};

} // namespace korvane
