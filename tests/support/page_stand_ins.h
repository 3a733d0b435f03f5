#pragma once

// The console's page table with stand-ins in place of the pages a test does not exercise.

#include "admin/page_registry.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace korvane::test {

using StandInPage = std::function<QWidget*(int index, QWidget* parent)>;

// Every page whose index is not in keep is built by standIn instead.
inline AdminPageTable pagesWithStandIns(std::initializer_list<int> keep, const StandInPage& standIn)
{
    AdminPageTable pages = adminPages();
    for (AdminPage& page : pages) {
        if (std::find(keep.begin(), keep.end(), page.index) != keep.end())
            continue;
        const int index = page.index;
        page.create = [standIn, index](state::ProviderContainer&, QWidget* parent) { return standIn(index, parent); };
    }
    return pages;
}

// The root-scope override that puts those stand-ins into the main window.
inline state::Override standInPages(std::initializer_list<int> keep, const StandInPage& standIn)
{
    return adminPagesProvider.overrideWithValue(pagesWithStandIns(keep, standIn));
}

} // namespace korvane::test
