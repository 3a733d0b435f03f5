// Baseline for the start-up benchmark: a bare Qt Widgets program showing the widgets of the
// sign-in form (a title, two line edits, a button) in the theme's font, and nothing else.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QFont themeFont(int pixelSize, int weight)
{
    QFont f;
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans")});
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setFont(themeFont(12, 400));
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->addStretch();
    auto* title = new QLabel(QStringLiteral("Korvane Admin"));
    title->setFont(themeFont(14, 700));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* email = new QLineEdit;
    email->setPlaceholderText(QStringLiteral("Email"));
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(QStringLiteral("Password"));
    for (QLineEdit* edit : {email, password}) {
        edit->setFixedWidth(320);
        layout->addWidget(edit, 0, Qt::AlignHCenter);
    }
    layout->addWidget(new QPushButton(QStringLiteral("Sign In")), 0, Qt::AlignHCenter);
    layout->addStretch();
    window.show();
    return app.exec();
}
