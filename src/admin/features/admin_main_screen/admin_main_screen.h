#pragma once

#include "admin/page_registry.h"
#include "admin/ui/consumer/consumer_widget.h"

#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvane {

class Win98StatusBar;
class Win98Window;
class Win98AuthButton;

// The main window: a teal desktop with the 180-pixel "Navigation" window and the page window
// ("Korvane Admin v1.0 - " + the selected label) holding only the selected page above a status
// bar. Rebuilt whenever adminNavIndexProvider changes; entries and pages come from
// adminPagesProvider.
class AdminMainScreen : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 180;

    // onLogout runs when LOGOUT is clicked (the creator wires it to AuthNotifier::signOut).
    AdminMainScreen(ProviderContainer& container, std::function<void()> onLogout, QWidget* parent = nullptr);

    int selectedIndex() const { return m_shownIndex; }
    Win98Window* navigationWindow() const { return m_navWindow; }
    Win98Window* pageWindow() const { return m_pageWindow; }
    Win98StatusBar* statusBar() const { return m_statusBar; }
    // The page currently shown (built by its entry's factory).
    QWidget* currentPage() const { return m_page; }
    // The scrolling entry list and its rows, in table order.
    QScrollArea* navList() const { return m_navScroll; }
    QList<QWidget*> navRows() const { return m_navRows; }
    Win98AuthButton* logoutButton() const { return m_logout; }

protected:
    void build() override;

private:
    QWidget* _buildSidebar(const AdminPageTable& items, int selectedIndex);
    QWidget* _buildNavItem(const QString& icon, bool selected, const QString& label, std::function<void()> action);
    void selectRow(int index);
    // An arrow, Home or End key on the row at index (step as NavRow::Step).
    void stepFrom(int index, int step);

    std::function<void()> m_onLogout;
    Win98Window* m_navWindow = nullptr;
    Win98Window* m_pageWindow = nullptr;
    Win98StatusBar* m_statusBar = nullptr;
    QVBoxLayout* m_pageColumn = nullptr;
    QWidget* m_pageHost = nullptr;
    QScrollArea* m_navScroll = nullptr;
    QList<QWidget*> m_navRows;
    Win98AuthButton* m_logout = nullptr;
    QPointer<QWidget> m_page;
    int m_shownIndex = -1;
};

} // namespace korvane
