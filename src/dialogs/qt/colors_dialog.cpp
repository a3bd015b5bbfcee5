/*
 * Shows the color choices of form_ as fifteen drop-down lists in two frames, with a column of
 * buttons beside them. The widgets decide nothing themselves: a choice or button click goes
 * through Forward, which runs the form's routine and then calls Show to copy the form's whole
 * state back into the widgets. A choice the form does not take is thus undone on screen. Cancel
 * goes through reject instead. The flag showing_ keeps Show from being entered again while it
 * changes the lists.
 */
#include "colors_dialog.h"

#include "game/qt/board_widgets.h"
#include "game/qt/twips.h"
#include "game/qt/player_language.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace kestro {

namespace {

// Two frames, one above the other, with the buttons in a column beside them.
constexpr int kFrameLeft = 120;
constexpr int kFrameWidth = 4140;
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 1740;
constexpr int kListLeft = 1920;
constexpr int kListWidth = 2100;
constexpr int kRowHeight = 345;
constexpr int kRowPitch = 420;
constexpr int kFirstRowTop = 285;
constexpr int kFrameBottomMargin = 135;
constexpr int kPlayingLists = 9;  // lists 0..8; 9..14 are in the scoring area
constexpr int kPlayingTop = 90;
// Nine full pitches and then one more row, which holds the Edit Messages button: 285 + 3780 + 345
// + 135 = 4545.
constexpr int kPlayingHeight = kFirstRowTop + kPlayingLists * kRowPitch + kRowHeight + kFrameBottomMargin;
constexpr int kScoringTop = kPlayingTop + kPlayingHeight + 90;
// Six lists need only five pitches, since the last row adds its own height: 285 + 2100 + 345 + 135
// = 2865.
constexpr int kScoringHeight =
    kFirstRowTop + (kColorCount - kPlayingLists - 1) * kRowPitch + kRowHeight + kFrameBottomMargin;
constexpr int kButtonLeft = kFrameLeft + kFrameWidth + 120;
constexpr int kButtonWidth = 1215;
constexpr int kDialogWidth = kButtonLeft + kButtonWidth + 120;
constexpr int kDialogHeight = kScoringTop + kScoringHeight + 120;

// A small sample of a palette color in a black ring and a white one inside it, so
// that it stands out from whatever it is drawn on: one ring always does.
QIcon Swatch(Color color, const QSize& size)
{
    // The color fills the whole pixmap and the rings are drawn over its edge. For a width of 16
    // the black ring runs from pixel 0 to 15 and the white one from 1 to 14; drawRect with a
    // one-pixel pen covers one pixel more than the width it is given.
    QPixmap pixmap(size);
    pixmap.fill(ToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.setPen(Qt::white);
    painter.drawRect(1, 1, size.width() - 3, size.height() - 3);
    return QIcon(pixmap);
}

// Black or white, whichever stands out more from `back`: black over colors whose
// relative luminance is above 0.179, where the two contrasts are equal.
QColor ReadableTextOn(const QColor& back)
{
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // Pure red gives 0.2126 and so black text, pure blue 0.0722 and so white text.
    const double luminance =
        0.2126 * linear(back.red()) + 0.7152 * linear(back.green()) + 0.0722 * linear(back.blue());
    return luminance > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

// Draws one entry of an open list: its swatch and its name on the ordinary row
// colors of the list. The closed box takes the chosen color and a text color for
// it; that text color is not for the rows of the open list.
class ColorEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Taken from the application and not from `option`, so that the colors Show gives the
        // closed box stay out of the rows.
        const QPalette palette = QApplication::palette();
        const bool current = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        const QColor back = palette.color(current ? QPalette::Highlight : QPalette::Base);
        painter->save();
        painter->fillRect(option.rect, back);
        const QRect swatch(QPoint(option.rect.left() + kMargin, option.rect.center().y() - option.decorationSize.height() / 2),
                           option.decorationSize);
        index.data(Qt::DecorationRole).value<QIcon>().paint(painter, swatch);
        // The text starts one margin after the swatch. With the row at 0 and a 16 pixel icon, the
        // swatch covers 4 to 19 and the text begins at 24.
        const QRect text = option.rect.adjusted(swatch.right() + 1 + kMargin - option.rect.left(), 0, -kMargin, 0);
        painter->setFont(option.font);
        painter->setPen(ReadableTextOn(back));
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(name, Qt::ElideRight, text.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Three margins: before the swatch, between swatch and name, and after the name. This
        // matches the positions used in paint.
        const int width = kMargin * 3 + option.decorationSize.width() +
                          option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
        return {width, std::max(option.decorationSize.height(), option.fontMetrics.height()) + kMargin};
    }

private:
    // In pixels, unlike the twips of the dialog's layout.
    static constexpr int kMargin = 4;
};

// "&Roll Again Dice:" without its access key and colon.
QString LabelName(int k) { return QTr(kColorListLabels[k]).remove('&').remove(':'); }

} // namespace

ColorsDialog::ColorsDialog(KestroGame& game, QWidget* parent) : QDialog(parent), form_(game)
{
    setObjectName("frmColors");
    setWindowTitle(QTr("Colors"));
    setAccessibleName(QTr("Colors"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The dialog deletes itself when closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(Px(kDialogWidth), Px(kDialogHeight));
    if (parent) setWindowIcon(parent->windowIcon());

    auto* playing = new QGroupBox(QTr("Playing Area"), this);
    playing->setObjectName("fraPlayingArea");
    playing->setAccessibleName(QTr("Playing area"));
    playing->setGeometry(TwipsRect(kFrameLeft, kPlayingTop, kFrameWidth, kPlayingHeight));
    auto* scoring = new QGroupBox(QTr("Scoring Area"), this);
    scoring->setObjectName("fraScoringArea");
    scoring->setAccessibleName(QTr("Scoring area"));
    scoring->setGeometry(TwipsRect(kFrameLeft, kScoringTop, kFrameWidth, kScoringHeight));
    // Lists 0 to 8 take rows 0 to 8 of the upper frame; list 9 starts again at row 0 of the lower
    // one.
    for (int k = 0; k < kColorCount; ++k)
        BuildList(k, k < kPlayingLists ? playing : scoring, k < kPlayingLists ? k : k - kPlayingLists);

    cmdEditMessages_ = new QPushButton(QTr("&Edit Messages..."), playing);
    cmdEditMessages_->setObjectName("cmdEditMessages");
    cmdEditMessages_->setAccessibleName(QTr("Edit messages"));
    // Without this the button would become the default one while it has the focus, and Enter would
    // press it instead of OK.
    cmdEditMessages_->setAutoDefault(false);
    cmdEditMessages_->setGeometry(
        TwipsRect(kListLeft, kFirstRowTop + kPlayingLists * kRowPitch, kListWidth, kRowHeight));
    connect(cmdEditMessages_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickEditMessages(); }); });

    // Places the buttons one below another, 465 apart: index 0 at 180, index 4 at 2040.
    auto makeButton = [this](const char* name, const QString& text, const QString& accessible, int index) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAccessibleName(accessible);
        button->setAutoDefault(false);
        button->setGeometry(TwipsRect(kButtonLeft, kPlayingTop + 90 + 465 * index, kButtonWidth, kRowHeight));
        return button;
    };
    cmdOK_ = makeButton("cmdOK", QTr("OK"), QTr("OK"), 0);
    cmdApply_ = makeButton("cmdApply", QTr("&Apply"), QTr("Apply"), 1);
    cmdDefaults_ = makeButton("cmdDefaults", QTr("De&faults"), QTr("Defaults"), 2);
    cmdHelp_ = makeButton("cmdHelp", QTr("&Help"), QTr("Help"), 3);
    cmdCancel_ = makeButton("cmdCancel", QTr("Cancel"), QTr("Cancel"), 4);
    cmdOK_->setAutoDefault(true);
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        Forward([&] { form_.ClickOk(); });
        // Closes only when the form says it has closed, so the form keeps the decision.
        if (form_.closed()) accept();
    });
    connect(cmdApply_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickApply(); }); });
    connect(cmdDefaults_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickDefaults(); }); });
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickHelp(); }); });
    connect(cmdCancel_, &QPushButton::clicked, this, &ColorsDialog::reject);

    CentreOnScreen(*this);
    // The form fills its lists first; Show then creates the entries from them. BuildList must have
    // run for every list by then, because Show uses all the boxes.
    form_.Load();
    Show();
}

void ColorsDialog::BuildList(int k, QWidget* frame, int row)
{
    const int top = kFirstRowTop + row * kRowPitch;
    auto* list = new QComboBox(frame);
    list->setObjectName(QString("cboColors%1").arg(k));
    list->setAccessibleName(QTr("%1 color", LabelName(k).toStdString()));
    QFont bold = list->font();
    bold.setBold(true);
    list->setFont(bold);
    list->setMaxVisibleItems(kColorCount);
    list->setIconSize(QSize(Px(240), Px(150)));
    list->setGeometry(TwipsRect(kListLeft, top, kListWidth, kRowHeight));
    // The view does not take ownership of a delegate, so the list is also made its parent and
    // deletes it.
    list->setItemDelegate(new ColorEntryDelegate(list));
    // Qt sends this signal when the user picks an entry, even the current one, and not for
    // setCurrentIndex. `k` is captured by value because the connection outlives this call.
    connect(list, &QComboBox::activated, this, [this, k](int index) {
        if (showing_) return;
        Forward([&] { form_.SelectColor(k, index); });
    });
    cboColors_[k] = list;

    auto* label = new QLabel(QTr(kColorListLabels[k]), frame);
    label->setObjectName(QString("lblColors%1").arg(k));
    label->setAccessibleName(LabelName(k));
    // Lets the access key in the label's text move the focus to the list.
    label->setBuddy(list);
    label->setGeometry(TwipsRect(kLabelLeft, top, kLabelWidth, kRowHeight));
}

template <class Routine> void ColorsDialog::Forward(Routine routine)
{
    routine();
    Show();
}

void ColorsDialog::reject()
{
    // Escape and the close box arrive here as well as the Cancel button, so the form learns of
    // each of these ways out.
    form_.ClickCancel();
    QDialog::reject();
}

void ColorsDialog::Show()
{
    if (showing_) return;
    showing_ = true;
    for (int k = 0; k < kColorCount; ++k) {
        const ColorList& list = form_.list(k);
        QComboBox* box = cboColors_[k];
        // The entries are built when the counts differ, as on the first call, and kept afterwards.
        // Name i and palette color i must belong together, as both use the same index.
        if (box->count() != int(list.items.size())) {
            box->clear();
            for (std::size_t i = 0; i < list.items.size(); ++i)
                box->addItem(Swatch(kPalette[i].value, box->iconSize()), QString::fromStdString(list.items[i]));
        }
        // Set after the entries, because adding to an empty list selects its first one; -1 shows
        // no selection.
        box->setCurrentIndex(list.selected);
        // A style sheet, so that the style draws the color itself and not a shade of it.
        const QString sheet = QString("QComboBox { background-color: %1; color: %2; border: 1px solid #6e6e6e;"
                                      " border-radius: 2px; padding-left: 4px; }")
                                  .arg(ToQColor(list.backColor).name(), ToQColor(list.textColor).name());
        // Setting a style sheet makes Qt restyle the widget, so an unchanged one is not set again.
        if (box->styleSheet() != sheet) box->setStyleSheet(sheet);
    }
    cmdApply_->setEnabled(form_.applyEnabled());
    // The request is taken first, so it is used up even while the dialog is not yet visible and
    // does not move the focus later.
    if (form_.TakeFocusRequest() && isVisible()) cmdOK_->setFocus();
    showing_ = false;
}

} // namespace kestro
