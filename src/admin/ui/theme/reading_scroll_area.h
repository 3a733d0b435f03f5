#pragma once

#include <QScrollArea>

namespace korvane {

// A scroll area of text to read, with no control inside it: it is a Tab stop of its own, so the
// keyboard can scroll what the wheel scrolls (arrows, Page Up/Down, Space, Home, End), and shows
// the dotted focus mark in a 1-pixel band round its view while it has the focus. The theme leaves
// its focus policy alone (other scroll areas are no Tab stops: Tab scrolls their controls into
// view).
class ReadingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ReadingScrollArea(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace korvane
