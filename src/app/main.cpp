#include <QApplication>
#include <QColor>
#include <QMainWindow>
#include <QPalette>
#include <QStyleFactory>

namespace orvanta {

namespace {
QPalette darkPalette()
{
    QPalette p;
    const QColor window(30, 30, 34);
    const QColor base(22, 22, 26);
    const QColor text(235, 235, 240);
    const QColor accent(10, 132, 255);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(44, 44, 50));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(44, 44, 50));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 128));
    return p;
}
} // namespace

// The application entry: one main window on a dark Fusion style.
class OrvantaApp {
public:
    OrvantaApp(int& argc, char** argv) : m_app(argc, argv)
    {
        QApplication::setApplicationName("Orvanta");
        QApplication::setOrganizationName("Orvanta");
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(darkPalette());

        m_window.setWindowTitle("Orvanta");
        m_window.setMinimumSize(900, 600);
        m_window.resize(1280, 900);
    }

    int run()
    {
        m_window.show();
        return QApplication::exec();
    }

private:
    QApplication m_app;
    QMainWindow m_window;
};

} // namespace orvanta

int main(int argc, char** argv)
{
    orvanta::OrvantaApp app(argc, argv);
    return app.run();
}
