#include "application_font.h"

#include <QApplication>
#include <QFontDatabase>

namespace kestro {

void SetApplicationFont()
{
    QFont font = QApplication::font();
    // A sans serif with compact metrics keeps long names inside their labels.
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        font.setFamily(QStringLiteral("Liberation Sans"));
    else
        font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

} // namespace kestro
