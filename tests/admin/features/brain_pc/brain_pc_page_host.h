#pragma once

// The main window's page area for the Brain PC page tests: the page is made and dropped in it as
// the navigation does.

#include "admin/features/brain_pc/brain_pc_screen.h"
#include "tests/support/test_env.h"

#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace korvane::test {

// A new page in window, which is made (1100 by 800, no margins) on first use and kept.
inline BrainPcScreen* openBrainPcPage(state::ProviderContainer& container, std::unique_ptr<QWidget>& window)
{
    if (!window) {
        window = std::make_unique<QWidget>();
        window->resize(1100, 800);
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
    }
    auto* page = new BrainPcScreen(container, window.get());
    window->layout()->addWidget(page);
    window->show();
    drainEvents();
    return page;
}

inline void leaveBrainPcPage(BrainPcScreen*& page)
{
    delete page;
    page = nullptr;
    drainEvents();
}

} // namespace korvane::test
