#include "application_font.h"

#include <QApplication>
#include <QFont>

namespace kestro {

void SetApplicationFont()
{
    QFont font = QApplication::font();
    // A sans serif with compact metrics keeps long names inside their labels; where
    // it is not installed, the system's sans serif stands in.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

} // namespace kestro
