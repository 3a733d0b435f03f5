#pragma once

#include "state/provider_container.h"

#include <QStackedWidget>

namespace korvane {

// The root view: the window titled "Korvane Admin". Its home is the sign-in gate; windows
// pushed above it (sign-up, privacy policy) stack on top.
class KorvaneAdminApp : public QStackedWidget {
    Q_OBJECT
public:
    explicit KorvaneAdminApp(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Shows page above the current one; popPage() closes the top one.
    void pushPage(QWidget* page);
    void popPage();

private:
    state::ProviderContainer& m_container;
};

} // namespace korvane
