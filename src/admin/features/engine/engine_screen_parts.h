#pragma once

// The private views of the engine page.

#include "admin/ui/widgets/info_row.h"
#include "admin/ui/widgets/status_dot.h"
#include "core/engine/native_engine.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace korvane {

class Win98Button;

namespace engine_screen {

// The header's pill: green with "RUNNING" while the engine runs, red with "NOT LOADED" otherwise.
class StatusIndicator : public QWidget {
    Q_OBJECT
public:
    explicit StatusIndicator(bool running, QWidget* parent = nullptr);
    bool running() const { return m_running; }
    void setRunning(bool running);
    QString text() const;
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_running;
    QLabel* m_label;
};

using korvane::InfoRow;

// One export of the library: availability dot, name in a fixed font and what it does.
class FfiFunctionRow : public QWidget {
    Q_OBJECT
public:
    FfiFunctionRow(const QString& name, const QString& description, bool available, QWidget* parent = nullptr);
    QString name() const { return m_name; }
    bool available() const { return m_available; }
    QColor dotColour() const;
    void setAvailable(bool available);

private:
    QString m_name;
    bool m_available;
    StatusDot* m_dot;
};

// The "Crypto Test" group: generates a key through the engine and shows it as hexadecimal
// digits, or the failure. The last result stays until the next press.
class CryptoTestPanel : public QWidget {
    Q_OBJECT
public:
    explicit CryptoTestPanel(QWidget* parent = nullptr);

    // The engine the button uses and whether it runs.
    void setEngine(std::shared_ptr<NativeEngine> engine);

    bool generating() const { return m_generating; }
    // The result shown, empty while there is none.
    QString result() const;
    Win98Button* button() const { return m_button; }

private:
    void _generate();
    void _update();

    std::shared_ptr<NativeEngine> m_engine;
    bool m_generating = false;
    bool m_hasResult = false;
    Win98Button* m_button;
    QWidget* m_resultBox;
    QLabel* m_result;
};

} // namespace engine_screen
} // namespace korvane
