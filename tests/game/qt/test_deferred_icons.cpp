// Guards the icons loaded on first use: the main window comes up, Players dialog
// and all, without loading an image format or icon engine plugin, and a deferred
// icon, once drawn, draws exactly as the icon it stands for.
#include "dialogs/qt/players_dialog.h"
#include "game/qt/application_icon.h"
#include "game/qt/application_style.h"
#include "game/qt/deferred_icon.h"
#include "game/qt/main_window.h"
#include "settings/memory_settings_store.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace kestro;

namespace {

// The Qt plugins of these kinds this process has loaded so far.
QStringList LoadedPlugins()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly)) return {"(no /proc/self/maps)"};
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/") || line.contains("/iconengines/")) {
            const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
            if (!plugins.contains(path)) plugins << path;
        }
    }
    return plugins;
}

// The icon painted into a rectangle wider than high, on a device of the given pixel ratio.
QImage Drawn(const QIcon& icon, int size, QIcon::Mode mode, qreal ratio)
{
    QImage image(QSize(size + 6, size + 6) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, size + 6, size), Qt::AlignCenter, mode);
    return image;
}

// Compares every way a window asks an icon for its drawing.
void CompareIcons(const QIcon& deferred, const QIcon& direct, int size, QIcon::Mode mode)
{
    QCOMPARE(deferred.isNull(), direct.isNull());
    QCOMPARE(deferred.actualSize(QSize(size, size), mode), direct.actualSize(QSize(size, size), mode));
    QCOMPARE(deferred.pixmap(size, mode).toImage(), direct.pixmap(size, mode).toImage());
    QCOMPARE(deferred.pixmap(QSize(size, size), 2.0, mode).toImage(),
             direct.pixmap(QSize(size, size), 2.0, mode).toImage());
    QCOMPARE(Drawn(deferred, size, mode, 1.0), Drawn(direct, size, mode, 1.0));
    QCOMPARE(Drawn(deferred, size, mode, 2.0), Drawn(direct, size, mode, 2.0));
    QCOMPARE(deferred.availableSizes(mode), direct.availableSizes(mode));
}

// The main window at start-up, with the Players dialog answered by OK.
struct StartedWindow {
    MainWindow window{std::make_unique<MemorySettingsStore>(), std::make_unique<StdRandomSource>()};
    StartedWindow()
    {
        window.settings().WriteSetting("Settings", "PlayingOrder", "0");
        window.host().setSplashEnabled(false);
        window.host().setPlayersDialogDriver(
            [](PlayersDialog& dialog) { dialog.okButton()->click(); });
    }
};

} // namespace

class DeferredIconsTest : public QObject {
    Q_OBJECT

private slots:
    // First: the check needs a process that has drawn no icon yet.
    void mainWindowComesUpWithoutImagePlugins()
    {
        SetApplicationStyle();
        QApplication::setWindowIcon(ApplicationIcon());
        {
            StartedWindow started;
            MainWindow& window = started.window;
            QVERIFY(window.Start());
            QVERIFY(window.isVisible());
            QVERIFY(window.menuBar()->isVisible());
            QCoreApplication::processEvents();
            QCOMPARE(LoadedPlugins(), QStringList());
        }
        // The check sees a plugin once one is loaded: drawing the icon loads the SVG engine.
        QVERIFY(!QApplication::windowIcon().pixmap(32).isNull());
        QVERIFY(!LoadedPlugins().isEmpty());
    }

    void drawsAsTheIconItStandsFor_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("size");
        QTest::addColumn<QIcon::Mode>("mode");
        const char* names[] = {"application icon", "horizontal arrow", "vertical arrow"};
        for (int icon = 0; icon < 3; ++icon) {
            for (const int size : {16, 22, 32, 48, 128}) {
                QTest::addRow("%s %d normal", names[icon], size) << icon << size << QIcon::Normal;
                QTest::addRow("%s %d disabled", names[icon], size) << icon << size << QIcon::Disabled;
                QTest::addRow("%s %d selected", names[icon], size) << icon << size << QIcon::Selected;
            }
        }
    }
    void drawsAsTheIconItStandsFor()
    {
        QFETCH(int, icon);
        QFETCH(int, size);
        QFETCH(QIcon::Mode, mode);
        if (icon == 0) {
            // A fresh one, so that each question is the first asked.
            CompareIcons(ApplicationIcon(), QIcon(":/icons/kestro.svg"), size, mode);
            return;
        }
        QProxyStyle platform;  // the style the application would have
        std::unique_ptr<QStyle> style(MakeApplicationStyle());
        const auto arrow = icon == 1 ? QStyle::SP_ToolBarHorizontalExtensionButton
                                     : QStyle::SP_ToolBarVerticalExtensionButton;
        CompareIcons(style->standardIcon(arrow), platform.standardIcon(arrow), size, mode);
    }

    void programStyleDrawsTheMainWindowAsThePlatformStyle()
    {
        const auto picture = [] {
            StartedWindow started;
            if (!started.window.Start()) return QImage();
            QCoreApplication::processEvents();
            return started.window.grab().toImage();
        };
        QApplication::setStyle(MakeApplicationStyle());
        const QImage program = picture();
        const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(proxy);
        QApplication::setStyle(proxy->baseStyle()->name());  // the platform's, no proxy
        QVERIFY(!QApplication::style()->inherits("QProxyStyle"));
        const QImage platform = picture();
        QVERIFY(!program.isNull());
        QCOMPARE(program, platform);
    }

    void copiesChangeApart()
    {
        QIcon first = ApplicationIcon();
        QIcon second = first;
        QPixmap red(16, 16);
        red.fill(Qt::red);
        second.addPixmap(red);
        QCOMPARE(second.pixmap(16).toImage(), red.toImage());
        QCOMPARE(first.pixmap(16).toImage(), QIcon(":/icons/kestro.svg").pixmap(16).toImage());
    }
};

QTEST_MAIN(DeferredIconsTest)
#include "test_deferred_icons.moc"
