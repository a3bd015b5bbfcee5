#include "application_style.h"

#include "deferred_icon.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

namespace kestro {

namespace {

class ApplicationStyle : public QProxyStyle {
public:
    // No base style given: the proxy makes the one the application would have.
    ApplicationStyle() = default;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        const bool extension = icon == SP_ToolBarHorizontalExtensionButton ||
                               icon == SP_ToolBarVerticalExtensionButton;
        // Without an option the base style reads the layout direction from the
        // application, as it does when the arrow is loaded.
        if (!extension || option) return QProxyStyle::standardIcon(icon, option, widget);
        QPointer<ApplicationStyle> self(const_cast<ApplicationStyle*>(this));
        QPointer<QWidget> owner(const_cast<QWidget*>(widget));
        return DeferredIcon([self, owner, icon] {
            return self ? self->QProxyStyle::standardIcon(icon, nullptr, owner.data()) : QIcon();
        });
    }
};

} // namespace

QStyle* MakeApplicationStyle() { return new ApplicationStyle; }

void SetApplicationStyle() { QApplication::setStyle(MakeApplicationStyle()); }

} // namespace kestro
