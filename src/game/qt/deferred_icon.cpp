#include "deferred_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace kestro {

namespace {

constexpr char kKey[] = "KestroDeferredIcon";

// Each call is answered by the loaded icon at a device pixel ratio of 1: the
// QIcon holding this engine has already scaled the sizes it passes on.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> load) : load_(std::move(load)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As Qt's own engines paint: the pixmap for the rectangle, at the
        // device's pixel ratio, drawn into it (QIcon::paint would align it again).
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, icon().pixmap(rect.size(), ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // QIcon scales the size by the device pixel ratio before it asks the
        // engine; above 1 the size of the pixmap given for `size` answers instead.
        if (qApp->devicePixelRatio() > 1.0) return pixmap(size, mode, state).size();
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        if (!(scale > 1.0)) return pixmap(size, mode, state);
        return icon().pixmap(size / scale, scale, mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Not loaded for this: setting an icon on a window asks it, and the icon
    // may never be drawn. Until loaded it counts as an icon.
    bool isNull() override { return icon_ && icon_->isNull(); }
    QString key() const override { return QString::fromLatin1(kKey); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon& icon()
    {
        if (!icon_) icon_ = load_();
        return *icon_;
    }

    std::function<QIcon()> load_;
    // A clone copies the loaded icon, which detaches on its own when changed.
    std::optional<QIcon> icon_;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> load)
{
    return QIcon(new DeferredIconEngine(std::move(load)));
}

} // namespace kestro
