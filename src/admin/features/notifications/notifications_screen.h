#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <QString>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace korvane {

class ConfirmDialog;

// Composes a push notification and "sends" it after a confirmation; nothing is sent or
// stored. The recent notifications are sample data. The form lives only while the page does.
class NotificationsScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit NotificationsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return _title; }
    QPlainTextEdit* bodyField() const { return _body; }
    QComboBox* audienceBox() const { return _audienceBox; }
    QComboBox* platformBox() const { return _platformBox; }

    // The open rate as the list shows it: opened / sent * 100 with one decimal.
    static QString openRateText(std::int64_t sent, std::int64_t opened);
    // The confirmation's text for the current form.
    QString sendDialogText() const;

    ConfirmDialog* _showSendDialog();

protected:
    void build() override {}

private:
    QWidget* _buildTemplateRow(const QString& name, const QString& text);
    QWidget* _buildHistoryItem(const QString& title, const QString& audience, const QString& time, std::int64_t sent,
                               std::int64_t opened);

    QLineEdit* _title = nullptr;
    QPlainTextEdit* _body = nullptr;
    QComboBox* _audienceBox = nullptr;
    QComboBox* _platformBox = nullptr;
    QString _audience = QStringLiteral("all");
    QString _platform = QStringLiteral("all");
};

} // namespace korvane
