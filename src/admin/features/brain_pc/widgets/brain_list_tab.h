#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <QColor>
#include <QString>
#include <chrono>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace korvane {

class LoadingView;
class MessageView;
class Win98Button;

// The frame the Services and Docker tabs share: a header strip with an icon, a title and
// "Refresh", and a body that shows loading, an error with "Retry", an empty list or the list of
// cards. Refresh, Retry and a scheduled reload all invalidate the tab's source provider.
class BrainListTab : public ConsumerWidget {
    Q_OBJECT
public:
    struct Texts {
        QString icon;
        QString title;
        QString refreshName; // object name of the Refresh button
        QString loading;
        QString errorIcon;
        QString errorTitle;
        QColor errorTitleColour;
        QString empty;
        int cardSpacing = 8;
    };

    enum class Body { loading, error, empty, list };
    Body body() const;
    QString errorText() const;
    Win98Button* refreshButton() const { return m_refresh; }

protected:
    BrainListTab(ProviderContainer& container, const state::ProviderBase& source, const Texts& texts,
                 QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& text);
    void showEmpty();
    void showList();
    // Fetches the list again (Refresh and Retry do so at once).
    void reload();
    // Reloads after delay, unless the tab is gone by then.
    void scheduleReload(std::chrono::milliseconds delay);
    // The column of cards inside the scrolling list; ends with a stretch.
    QVBoxLayout* cardColumn() const { return m_cardColumn; }
    // Puts a strip above the scrolling list (the list page only).
    void setListHeader(QWidget* header);

private:
    const state::ProviderBase& m_source;
    Win98Button* m_refresh = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadingView* m_loading = nullptr;
    MessageView* m_error = nullptr;
    MessageView* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
};

// A silver strip with a 1-pixel grey line below it; its content goes into row().
class BrainStrip : public QWidget {
    Q_OBJECT
public:
    explicit BrainStrip(QWidget* parent = nullptr);
    QHBoxLayout* row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

} // namespace korvane
