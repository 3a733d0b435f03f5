#pragma once

#include <QStackedWidget>

namespace korvane {

// The window's stack of pages: the home page lowest, pushed pages (sign-up, privacy policy)
// above it. Only the top page is shown; the pages below keep living and rebuilding.
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    // Shows page above the current top; the stack takes ownership.
    void pushPage(QWidget* page);
    // Closes the top page (never the home page) and shows the one below.
    void popPage();

    // The nearest stack that holds widget, or null.
    static PageStack* of(const QWidget* widget);
};

} // namespace korvane
