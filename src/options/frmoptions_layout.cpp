// The options dialog's controls and their places. Positions are pixels in the
// container named; the rows of the pages are laid out again after every language
// change so that each caption gets the width it needs.
#include "options/frmoptions.h"

#include "controls/orvextab.h"
#include "controls/stylebutton.h"
#include "controls/videosurface.h"
#include "core/mdlmavrell.h"
#include "core/textentries.h"
#include "options/frmoptions_skin.h"
#include "options/numberedit.h"
#include "options/optionlists.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>

using optskin::Glyph;

namespace {

// Builds the object name of one element of a control array, such as "lblVol(0)" for
// indexed("lblVol", 0), so that each element can be found by its own name.
QString indexed(const char *name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

// Each call returns a new 9-point Arial. The controls get it one by one, while the dialog's own
// font is 9.75 points.
QFont controlFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9);
    return f;
}

// The parent owns the new widget and deletes it with itself. The geometry is in the parent's
// pixels, so for a control on a page, (0, 0) is that page's top-left corner.
template <typename W>
W *make(QWidget *parent, const QString &name, int x, int y, int w, int h)
{
    auto *widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The default height of 16 is the same height flowRow gives every label, so a row that is laid out
// again keeps its labels the same height.
QLabel *label(QWidget *parent, const QString &name, int x, int y, int w, int h = 16)
{
    auto *l = make<QLabel>(parent, name, x, y, w, h);
    l->setFont(controlFont());
    return l;
}

// Every text box is 20 pixels high; only its width varies. flowRow keeps that width and only moves
// the box.
QLineEdit *textBox(QWidget *parent, const QString &name, const QString &text, int x, int y, int w)
{
    auto *t = make<QLineEdit>(parent, name, x, y, w, 20);
    t->setFont(controlFont());
    t->setText(text);
    return t;
}

QComboBox *combo(QWidget *parent, const QString &name, bool editable, int x, int y, int w)
{
    // NoInsert keeps Enter in an editable box from adding the typed text to the list as a new
    // item.
    auto *c = make<QComboBox>(parent, name, x, y, w, 22);
    c->setFont(controlFont());
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    // A typed number stays as typed: no completion from the list.
    if (editable)
        c->setCompleter(nullptr);
    // The size hint counts only three characters instead of the longest item, so long item texts
    // do not widen the box. Its width comes from the geometry here and from layoutPages.
    c->setMaxVisibleItems(16);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(3);
    return c;
}

// An editable number list whose edit field takes only what the key filter lets through.
QComboBox *numberCombo(QWidget *parent, const QString &name, opt::KeyFilter kind, int x, int y, int w)
{
    // The lambda keeps its own copy of kind. It passes each typed character's UTF-16 code to
    // opt::filterKey and accepts the character when the result is nonzero. The new line edit is a
    // child of the combo box.
    QComboBox *c = combo(parent, name, true, x, y, w);
    auto *edit = new FilteredLineEdit([kind](QChar ch) { return opt::filterKey(kind, ch.unicode()) != 0; }, c);
    edit->setObjectName(name + QStringLiteral("Edit"));
    c->setLineEdit(edit);
    c->setCompleter(nullptr);  // setLineEdit makes a new one
    // A chosen item shows from its start, not scrolled to its end.
    QObject::connect(c, &QComboBox::currentIndexChanged, edit, [edit] {
        // While the field has the focus, the user is typing, so the cursor stays where it is.
        // home(false) moves it to the start without selecting anything.
        if (!edit->hasFocus())
            edit->home(false);
    });
    return c;
}

// A skinned picture button: look 11 over its container, plates for up, over and down.
StyleButton *pictureButton(QWidget *parent, const QString &name, int x, int y, int w, int h, Glyph glyph)
{
    // The button starts with an empty caption. Its four plates are drawn at the button's own size
    // with states 0 to 3, and the fourth is the plate for the disabled state.
    auto *b = new StyleButton(parent, QString());
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    b->setButtonType(11);
    b->setCaption(QString());
    b->setSkipOverAndEnter(false);
    b->setMousePointer(99);
    b->setPicture(optskin::buttonPlate(QSize(w, h), glyph, 0));
    b->setPictureOver(optskin::buttonPlate(QSize(w, h), glyph, 1));
    b->setPictureDown(optskin::buttonPlate(QSize(w, h), glyph, 2));
    b->setPictureDisabled(optskin::buttonPlate(QSize(w, h), glyph, 3));
    return b;
}

// A skinned button with a caption (the marks, OK, Cancel, donation).
StyleButton *captionButton(QWidget *parent, const QString &name, int x, int y, int w, int h)
{
    // Starts from a picture button with blank plates, so the caption alone tells the buttons
    // apart. The two colours are for the caption at rest and under the mouse.
    StyleButton *b = pictureButton(parent, name, x, y, w, h, Glyph::None);
    b->setFont(controlFont());
    b->setForeColor(0xFFFFFF);
    b->setForeColorOver(0x80C0FF);
    b->setColorScheme(1);
    return b;
}

// Turns a skin image into the QPixmap that labels and palette brushes take.
QPixmap pix(const QImage &img) { return QPixmap::fromImage(img); }

// The crop rectangle: a light outer and a dark inner line, so that it shows on any
// picture. Only the two lines belong to its window; the picture inside stays the
// tool's.
class CropFrame : public QFrame {
public:
    // Width of the ring that resizeEvent keeps in the mask: a 1-pixel light line outside and a
    // 1-pixel black line inside it.
    static constexpr int edge = 2;
    explicit CropFrame(QWidget *parent) : QFrame(parent) {}

protected:
    // Fills the whole frame light, then everything but a 1-pixel border black. The mask then keeps
    // only the two outer pixels. A frame 2 pixels or less across stays all light.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xFF, 0xC0, 0x80));
        if (width() > 2 && height() > 2)
            p.fillRect(rect().adjusted(1, 1, -1, -1), Qt::black);
    }
    // The ring depends on the size, so the mask is built again on every resize. For a 100×50
    // frame, the hole runs from (2, 2) to (97, 47). A frame 4 pixels or less across gets no hole
    // and covers its whole area.
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        QRegion ring(rect());
        if (width() > 2 * edge && height() > 2 * edge)
            ring -= QRegion(rect().adjusted(edge, edge, -edge, -edge));
        setMask(ring);
    }
};

// Places a row of controls from x0 on: a label gets the width its text needs (at least
// minWidth), every other control keeps its width; stretch > 0 widens the last control
// to the right edge.
struct Cell {
    // The control to place. flowRow sizes labels, check boxes and radio buttons, and only moves
    // any other control.
    QWidget *w;
    int gap = 4;        // before the control
    // Also the least width for check boxes and radio buttons, whose width flowRow measures too.
    int minWidth = 0;   // labels
};
// x moves by each cell's gap, then by the control's width after it has been sized. For example,
// with x0 6 and a label gap of 4, a label whose text measures 60 sits at x 10 and is max(62,
// minWidth) wide. A text box with gap 2 follows right after it.
void flowRow(int x0, int y, int right, std::initializer_list<Cell> cells, bool stretchLast = false)
{
    int x = x0;
    const Cell *last = nullptr;
    for (const Cell &c : cells) {
        x += c.gap;
        if (auto *l = qobject_cast<QLabel *>(c.w)) {
            const int need = QFontMetrics(l->font()).horizontalAdvance(l->text()) + 2;
            l->setGeometry(x, y + 2, std::max(need, c.minWidth), 16);
        } else if (auto *b = qobject_cast<QAbstractButton *>(c.w); b && !qobject_cast<QPushButton *>(c.w)) {
            const int need = QFontMetrics(b->font()).horizontalAdvance(b->text()) + 22;
            b->setGeometry(x, y + 1, std::max(need, c.minWidth), 18);
        } else {
            c.w->move(x, y);
        }
        // Reads the width after setGeometry, so the next control follows the new width and not the
        // one from construction.
        x += c.w->width();
        // Points into the initializer list, which lives until the call ends.
        last = &c;
    }
    // Widening happens only when the last control starts left of right. It then reaches right with
    // at least 24 pixels. One starting at 250 gets 143, one starting at 380 gets 24 and runs past
    // right.
    if (stretchLast && last && last->w->x() < right)
        last->w->resize(std::max(right - last->w->x(), 24), last->w->height());
}

} // namespace

// Creates every control of the dialog at its first place. layoutPages sizes the page rows once
// their texts are set.
void FrmOptions::buildControls()
{
    setObjectName(QStringLiteral("frmOptions"));
    // The dialog cannot be resized by the user; fitToScreen alone changes its height.
    setFixedSize(formWidth, formHeight);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    setFont(f);

    // buildPages creates the tab strip before the pages. As later siblings, the pages are stacked
    // above it and cover all of it but its top 22 pixels.
    buildPreviewArea();
    buildPages();

    // OK and Cancel sit 28 pixels apart on the bottom line, below the pages, which end at y 554.
    cmdOkCancel[0] = captionButton(this, indexed("cmdOkCancel", 0), 276, 567, 65, 29);
    cmdOkCancel[1] = captionButton(this, indexed("cmdOkCancel", 1), 369, 567, 65, 29);
    // The help line reaches to the OK button and wraps its longer texts.
    lblNote = label(this, QStringLiteral("lblNote"), 20, 571, 250, 16);
    // Wrapped text uses the label's fixed 16-pixel height unless the label is resized elsewhere.
    lblNote->setWordWrap(true);
    lblNote->hide();
    // Its top-left corner lies on the dialog's bottom-right corner, outside the visible area, and
    // it is hidden as well.
    lblPos = label(this, QStringLiteral("lblPos"), formWidth, formHeight, 15, 15);
    lblPos->hide();
    // Placed above the top edge: y -50 with a height of 17 ends at -33. It stays a shown widget
    // without ever being seen.
    cmdFocus = make<QPushButton>(this, QStringLiteral("cmdFocus"), 448, -50, 11, 17);

    // Only the intervals (milliseconds) and names are set here. Nothing in this file starts the
    // timers.
    tmrWindowFrom.setInterval(250);
    tmrSpecCheck.setInterval(500);
    tmrCheck.setInterval(333);
    tmrWindowFrom.setObjectName(QStringLiteral("tmrWindowFrom"));
    tmrSpecCheck.setObjectName(QStringLiteral("tmrSpecCheck"));
    tmrCheck.setObjectName(QStringLiteral("tmrCheck"));

    // Text, combo and option controls: white Arial on the dark skin, edit fields very dark red.
    // The sheet goes on the dialog's own controls and containers, not on the dialog: the
    // message boxes it opens and the tab strip keep their own colours.
    const QString sheet(QStringLiteral(
        "QLabel, QRadioButton, QCheckBox { color: #FFFFFF; background: transparent; }"
        "QLabel:disabled, QRadioButton:disabled, QCheckBox:disabled { color: #8C7478; }"
        "QLineEdit { color: #FFFFFF; background: #400000; border: 1px solid #7A5058;"
        "  selection-background-color: #E08A3C; padding: 0 2px; }"
        "QLineEdit:disabled { color: #A08A8E; background: #2A1416; border-color: #4A3034; }"
        "QComboBox { color: #FFFFFF; background: #400000; border: none; padding: 1px 4px;"
        "  selection-background-color: #E08A3C; }"
        "QComboBox:disabled { color: #A08A8E; background: #2A1416; }"
        // A drop-down list shows the keyboard by the colour of its edge, which the list
        // always has, so that nothing inside moves when it gets the focus.
        "QComboBox:!editable { border: 1px solid #400000; padding: 0px 3px; }"
        "QComboBox:!editable:disabled { border-color: #2A1416; }"
        "QComboBox:!editable:focus { border-color: #E08A3C; }"
        "QRadioButton::indicator { width: 10px; height: 10px; border: 1px solid #D8B8BE; border-radius: 6px;"
        "  background: #400000; }"
        "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,"
        "  stop:0 #FFD0A0, stop:0.45 #E08A3C, stop:0.55 #400000, stop:1 #400000); }"
        "QCheckBox::indicator { width: 10px; height: 10px; border: 1px solid #D8B8BE; background: #400000; }"
        "QCheckBox::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.7, fx:0.5, fy:0.5,"
        "  stop:0 #FFD0A0, stop:0.5 #E08A3C, stop:0.62 #400000, stop:1 #400000); }"
        "QRadioButton::indicator:disabled, QCheckBox::indicator:disabled { border-color: #6A5054;"
        "  background: #2A1416; }"
        "QComboBox QAbstractItemView { color: #FFFFFF; background: #400000;"
        "  selection-background-color: #E08A3C; border: 1px solid #7A5058; }"
        "QLabel#lblNote { color: #FFC080; }"
        "QPushButton#cmdSubPlay { color: #FFFFFF; background: #5E3E44; border: 1px solid #9A7078;"
        "  border-radius: 3px; padding: 1px 6px; }"
        "QPushButton#cmdSubPlay:hover { background: #7A5058; }"
        "QPushButton#cmdSubPlay:pressed { background: #24161A; }"
        "QFrame#ShapCropBase { border: 1px solid #6E484E; border-radius: 3px; background: transparent; }"));
    // Style sheets pass down to descendants, so each page frame hands the sheet to its controls.
    // Windows, the tab strip and the skinned buttons get none. A direct child created after this
    // loop gets none either.
    for (QWidget *c : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && c != tabMn && !qobject_cast<StyleButton *>(c))
            c->setStyleSheet(sheet);
}

// Builds the upper half of the dialog: the picture tools, the time box, the volume buttons, the
// player with its slider, and the transport and mark buttons.
void FrmOptions::buildPreviewArea()
{
    lblSrceenshot = pictureButton(this, QStringLiteral("lblSrceenshot"), 31, 16, 40, 31, Glyph::Camera);
    lblCut2Pic = pictureButton(this, QStringLiteral("lblCut2Pic"), 77, 15, 34, 31, Glyph::Film);
    lblCut2Pic->setButtonSwitchMode(true);

    // A 208×42 box for the time readout. It stays hidden until it is shown elsewhere.
    picTime = make<QFrame>(this, QStringLiteral("picTime"), 128, 8, 208, 42);
    lblCurTime = label(picTime, QStringLiteral("lblCurTime"), 47, 15, 50, 16);
    lblSp = label(picTime, QStringLiteral("lblSp"), 99, 15, 14, 16);
    lblSp->setText(QStringLiteral("/"));
    lblSp->setAlignment(Qt::AlignCenter);
    lblTotalTime = label(picTime, QStringLiteral("lblTotalTime"), 116, 15, 50, 16);
    // Each side of the "/" takes what its longest text needs: the current time its
    // "00:00:00", ending at the slash, the total time also the word shown while the
    // length is still unknown, up to the box's edge.
    const int timeWidth = QFontMetrics(lblCurTime->font()).horizontalAdvance(QStringLiteral("00:00:00")) + 2;
    // The current time ends 2 pixels left of the slash. If "00:00:00" measures 48, the width is
    // max(50, 50) = 50 and x = 99 - 2 - 50 = 47, its first place. If it measures 60, the width is
    // 62 and x is 35.
    lblCurTime->setGeometry(lblSp->x() - 2 - std::max(50, timeWidth), 15, std::max(50, timeWidth), 16);
    lblCurTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The total time runs from x 116 to 4 pixels short of the box's right edge: 208 - 116 - 4 = 88
    // pixels.
    lblTotalTime->resize(picTime->width() - lblTotalTime->x() - 4, 16);
    lblCurTime->setText(QStringLiteral("00:00:00"));
    lblTotalTime->setText(QStringLiteral("00:00:00"));
    picTime->hide();

    lbl2BigScreen = pictureButton(this, QStringLiteral("lbl2BigScreen"), 362, 15, 33, 33, Glyph::BigScreen);
    lbl2BigScreen->setButtonSwitchMode(true);
    lblVolPlay = pictureButton(this, QStringLiteral("lblVolPlay"), 400, 18, 26, 27, Glyph::Speaker);
    lblVolPlay->setTag(QStringLiteral("100"));
    // The two volume steps share x 432, one above the other, and start hidden.
    lblVol[0] = pictureButton(this, indexed("lblVol", 0), 432, 28, 18, 18, Glyph::Down);
    lblVol[1] = pictureButton(this, indexed("lblVol", 1), 432, 7, 18, 18, Glyph::Up);
    lblVol[0]->hide();
    lblVol[1]->hide();

    // The player frame holds a 320×240 container 41 pixels in; the video surface fills the
    // container. fitToScreen takes height off both.
    picPlayerFrame = make<QFrame>(this, QStringLiteral("picPlayerFrame"), 31, 50, 401, 280);
    picPlayerContainer = make<QFrame>(picPlayerFrame, QStringLiteral("picPlayerContainer"), 41, 10, 320, 240);
    picPlayer = make<VideoSurface>(picPlayerContainer, QStringLiteral("picPlayer"), 0, 0, 320, 240);
    lblPlayerNote = label(picPlayer, QStringLiteral("lblPlayerNote"), 8, 8, 304, 16);
    lblPlayerNote->setStyleSheet(
        QStringLiteral("QLabel#lblPlayerNote { color: #FFFFFF; background: #000000; padding: 1px 3px; }"));
    lblPlayerNote->setAutoFillBackground(true);
    lblPlayerNote->hide();
    VideoSurface::makeOverlay(lblPlayerNote);
    // The crop frame starts 1×1 and hidden. At that size it paints only its light fill and its
    // mask keeps the whole pixel.
    shpCrop = new CropFrame(picPlayer);
    shpCrop->setObjectName(QStringLiteral("shpCrop"));
    shpCrop->setGeometry(0, 0, 1, 1);
    shpCrop->hide();
    VideoSurface::makeOverlay(shpCrop);

    // The track starts 1 pixel below the container's bottom edge (10 + 240 = 250). The range bar
    // starts 0 pixels wide, inside the track at y 262.
    imgSliderBG = make<QLabel>(picPlayerFrame, QStringLiteral("imgSliderBG"), 40, 251, 322, 29);
    shpScope = make<QFrame>(picPlayerFrame, QStringLiteral("shpScope"), 40, 262, 0, 6);
    shpScope->setStyleSheet(QStringLiteral("QFrame#shpScope { background: #E08A3C; border: none; }"));
    // The range bar lies on the track: a click there is the track's.
    shpScope->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The 12-pixel knob starts at x 236 on the 322-pixel track. Track and knob show a pointing
    // hand.
    imgSlider = make<QLabel>(picPlayerFrame, QStringLiteral("imgSlider"), 236, 251, 12, 29);
    imgSliderBG->setCursor(Qt::PointingHandCursor);
    imgSlider->setCursor(Qt::PointingHandCursor);

    // Each entry pairs the member that receives the button with its object name and glyph, so one
    // loop builds the row.
    const std::array<std::pair<StyleButton **, std::pair<const char *, Glyph>>, 5> transport{{
        {&lblPlay, {"lblPlay", Glyph::Play}},
        {&lblPause, {"lblPause", Glyph::Pause}},
        {&lblStop, {"lblStop", Glyph::Stop}},
        {&lblBackward, {"lblBackward", Glyph::Backward}},
        {&lblForward, {"lblForward", Glyph::Forward}},
    }};
    // The left edges of the five 24×24 transport buttons on the row at y 334.
    const int lefts[5] = {41, 70, 99, 128, 156};
    for (int i = 0; i < 5; ++i)
        *transport[i].first = pictureButton(this, QLatin1String(transport[i].second.first), lefts[i], 334, 24, 24,
                                            transport[i].second.second);
    // The two mark buttons follow the transport row, with the clear button after them at x 396.
    lblMark[0] = captionButton(this, indexed("lblMark", 0), 192, 334, 92, 23);
    lblMark[1] = captionButton(this, indexed("lblMark", 1), 296, 334, 92, 23);
    lblMarkDel = pictureButton(this, QStringLiteral("lblMarkDel"), 396, 334, 24, 24, Glyph::Clear);
    lblScopeNote = label(this, QStringLiteral("lblScopeNote"), 31, 366, 401, 15);
    lblScopeNote->setAlignment(Qt::AlignCenter);
}

// The six pages are direct children of the dialog, all at 33, 412 and 401×142, filled with
// optskin::pageBack.
void FrmOptions::buildPages()
{
    tabMn = new OrvexTab(this);
    tabMn->setObjectName(QStringLiteral("tabMn"));
    tabMn->setTabPictureBox(QStringLiteral("picOrvexTab"));
    // Each page widget is found by the strip through its name, so the pages come first.
    for (int i = 0; i < 6; ++i) {
        // Every page has the same place, so the pages lie on top of one another.
        picOrvexTab[i] = make<QFrame>(this, indexed("picOrvexTab", i), 33, 412, 401, 142);
        picOrvexTab[i]->setAutoFillBackground(true);
        QPalette pal = picOrvexTab[i]->palette();
        pal.setColor(QPalette::Window, optskin::pageBack);
        picOrvexTab[i]->setPalette(pal);
    }
    buildPage0(picOrvexTab[0]);
    buildPage1(picOrvexTab[1]);
    buildPage2(picOrvexTab[2]);
    buildPage3(picOrvexTab[3]);
    buildPage4(picOrvexTab[4]);
    buildPage5(picOrvexTab[5]);
    // Only pages 0 to 4 get a cover; page 5 has none. Each cover leaves a 2-pixel border. Created
    // after the page's controls, it is stacked above them.
    for (int i = 0; i < 5; ++i) {
        picTabMask[i] = make<QFrame>(picOrvexTab[i], indexed("picTabMask", i), 2, 2, 397, 138);
        picTabMask[i]->setAutoFillBackground(true);
        lblTabMaskMsg[i] = label(picTabMask[i], indexed("lblTabMaskMsg", i), 8, 8, 381, 122);
        lblTabMaskMsg[i]->setAlignment(Qt::AlignCenter);
        lblTabMaskMsg[i]->setWordWrap(true);
    }

    // The strip's bottom, 390 + 164 = 554, is the pages' bottom, 412 + 142.
    tabMn->setGeometry(33, 390, 401, 164);
    QFont capFont(QStringLiteral("Arial"));
    capFont.setPointSizeF(9);
    tabMn->setTabCapFont(capFont);
    tabMn->setTabCapColor(0xFFFFFF);
    // Six tabs in a row of six put every tab on a single line.
    tabMn->setTabs(6);
    tabMn->setTabsPerRow(6);
    // Fixed captions in every language: Main, Video, Audio, Picture, Subtitles, Special.
    const QStringList captions{QStringLiteral("主要"), QStringLiteral("視訊"), QStringLiteral("音訊"),
                               QStringLiteral("畫面"), QStringLiteral("字幕"), QStringLiteral("特別")};
    // Each caption is set while its tab is the current one, so the tabs are made current one by
    // one.
    for (int i = 0; i < 6; ++i) {
        tabMn->setTabNow(i);
        tabMn->setTabCaption(captions[i]);
    }
    // Index 1 is the second tab, so the dialog opens on it.
    tabMn->setTabNow(1);
}

// Builds the first page: the range, the frame rate, the rotation and the picture beside them.
// layoutPages moves most of it again.
void FrmOptions::buildPage0(QFrame *p)
{
    lblFormatStr = label(p, QStringLiteral("lblFormatStr"), 10, 8, 380);
    lblFormatStr->setText(QStringLiteral("="));
    lblScopeStr = label(p, QStringLiteral("lblScopeStr"), 10, 34, 150);
    // Both ends of the range start as "00:00:00.0".
    txtScope[0] = textBox(p, indexed("txtScope", 0), QStringLiteral("00:00:00.0"), 160, 32, 80);
    lblScopeStr2 = label(p, QStringLiteral("lblScopeStr2"), 242, 34, 10);
    lblScopeStr2->setText(QStringLiteral("-"));
    txtScope[1] = textBox(p, indexed("txtScope", 1), QStringLiteral("00:00:00.0"), 254, 32, 80);
    lblFpsStr = label(p, QStringLiteral("lblFpsStr"), 10, 62, 150);
    cboFps = numberCombo(p, QStringLiteral("cboFps"), opt::KeyFilter::FpsCombo, 160, 60, 128);
    lblRotateStr = label(p, QStringLiteral("lblRotateStr"), 10, 90, 150);
    cboRotate = combo(p, QStringLiteral("cboRotate"), false, 160, 88, 128);
    // The open list is at least 280 wide, so long rotation items can show whole while the box is
    // narrower.
    cboRotate->view()->setMinimumWidth(280);
    // A two-line note under the rotation box. Its own sheet gives it a dimmer colour.
    lblRotateStr2 = label(p, QStringLiteral("lblRotateStr2"), 10, 114, 282, 26);
    lblRotateStr2->setWordWrap(true);
    lblRotateStr2->setStyleSheet(QStringLiteral("color: #D8C0C4;"));
    imgFun = make<QLabel>(p, QStringLiteral("imgFun"), 296, 40, 100, 90);
}

// Builds the video page: bitrate, size, the scale or crop choice, the crop note and the four
// border fields.
void FrmOptions::buildPage1(QFrame *p)
{
    lblVideoBitrateStr = label(p, QStringLiteral("lblVideoBitrateStr"), 8, 8, 150);
    cboVideoBitrate = numberCombo(p, QStringLiteral("cboVideoBitrate"), opt::KeyFilter::BitrateCombo, 160, 6, 150);
    lblSizeStr = label(p, QStringLiteral("lblSizeStr"), 8, 34, 100);
    // The width and height fields start as 320 and 240.
    txtSize[0] = textBox(p, indexed("txtSize", 0), QStringLiteral("320"), 110, 32, 40);
    lblSizeStr2 = label(p, QStringLiteral("lblSizeStr2"), 152, 34, 10);
    lblSizeStr2->setText(QStringLiteral("x"));
    txtSize[1] = textBox(p, indexed("txtSize", 1), QStringLiteral("240"), 164, 32, 40);
    cboSize = combo(p, QStringLiteral("cboSize"), false, 210, 31, 183);
    // The frame behind the two scale and crop buttons. It is created before them, so they lie
    // above it.
    ShapCropBase = make<QFrame>(p, QStringLiteral("ShapCropBase"), 6, 58, 389, 24);
    optScaleCrop[0] = make<QRadioButton>(p, indexed("optScaleCrop", 0), 12, 61, 180, 18);
    optScaleCrop[1] = make<QRadioButton>(p, indexed("optScaleCrop", 1), 200, 61, 180, 18);
    for (auto *o : optScaleCrop)
        o->setFont(controlFont());
    // Radio buttons with the same parent exclude one another, so this pair is a group of its own,
    // apart from the pairs on the audio and subtitle pages.
    optScaleCrop[0]->setChecked(true);
    lblCropStr = label(p, QStringLiteral("lblCropStr"), 8, 86, 385);
    lblExpandStr = label(p, QStringLiteral("lblExpandStr"), 8, 118, 100);
    // The four border labels and boxes all start at one spot. layoutPages spreads them along a
    // row.
    for (int i = 0; i < 4; ++i) {
        lblExpand2Str[i] = label(p, indexed("lblExpand2Str", i), 8, 118, 40);
        txtExpand[i] = textBox(p, indexed("txtExpand", i), QStringLiteral("0"), 8, 116, 32);
    }
}

// Builds the audio page: the two audio choices, bitrate, sample rate, delay, volume normalising,
// and the volume caption with its buttons.
void FrmOptions::buildPage2(QFrame *p)
{
    optAudio[0] = make<QRadioButton>(p, indexed("optAudio", 0), 8, 6, 180, 18);
    optAudio[1] = make<QRadioButton>(p, indexed("optAudio", 1), 200, 6, 180, 18);
    for (auto *o : optAudio)
        o->setFont(controlFont());
    optAudio[0]->setChecked(true);
    lblAudioBitrateStr = label(p, QStringLiteral("lblAudioBitrateStr"), 8, 34, 150);
    cboAudioBitrate = numberCombo(p, QStringLiteral("cboAudioBitrate"), opt::KeyFilter::BitrateCombo, 160, 32, 150);
    lblAudioSampleStr = label(p, QStringLiteral("lblAudioSampleStr"), 8, 62, 150);
    cboAudioSample = combo(p, QStringLiteral("cboAudioSample"), false, 160, 60, 90);
    lblAudioDelayStr = label(p, QStringLiteral("lblAudioDelayStr"), 8, 90, 150);
    txtAudioDelay = textBox(p, QStringLiteral("txtAudioDelay"), QStringLiteral("0"), 160, 88, 50);
    chkAudioVolnorm = make<QCheckBox>(p, QStringLiteral("chkAudioVolnorm"), 220, 89, 170, 18);
    chkAudioVolnorm->setFont(controlFont());
    lblVolume = label(p, QStringLiteral("lblVolume"), 8, 118, 150);
    // Minus, plus and reset buttons, 22 wide and 26 apart, starting at x 160.
    for (int i = 0; i < 3; ++i)
        imgVolume[i] = pictureButton(p, indexed("imgVolume", i), 160 + i * 26, 115, 22, 22,
                                     i == 0 ? Glyph::Minus : i == 1 ? Glyph::Plus : Glyph::Reset);
}

// Builds the picture page: four rows of a caption with minus, plus and reset buttons, and the
// colour spectrum.
void FrmOptions::buildPage3(QFrame *p)
{
    // Each entry pairs the member that receives the label with its object name.
    const std::array<std::pair<QLabel **, const char *>, 4> rows{{{&lblBrightness, "lblBrightness"},
                                                                  {&lblContrast, "lblContrast"},
                                                                  {&lblHue, "lblHue"},
                                                                  {&lblSaturation, "lblSaturation"}}};
    // Pointers to the member arrays, so the loop fills each row's three buttons in place.
    const std::array<std::array<StyleButton *, 3> *, 4> buttons{&imgBrightness, &imgContrast, &imgHue, &imgSaturation};
    const char *names[4] = {"imgBrightness", "imgContrast", "imgHue", "imgSaturation"};
    for (int r = 0; r < 4; ++r) {
        // The rows are 33 pixels apart: y 8, 41, 74 and 107. Labels sit 3 pixels lower so that
        // they line up with the 22-pixel buttons.
        const int y = 8 + r * 33;
        *rows[r].first = label(p, QLatin1String(rows[r].second), 10, y + 3, 160);
        // The three buttons go at x 176, 202 and 228.
        for (int i = 0; i < 3; ++i)
            (*buttons[r])[i] = pictureButton(p, indexed(names[r], i), 176 + i * 26, y, 22, 22,
                                             i == 0 ? Glyph::Minus : i == 1 ? Glyph::Plus : Glyph::Reset);
    }
    // The spectrum box holds the image and a 1-pixel white line at x 65, half of its 130-pixel
    // width.
    picCrSpec = make<QFrame>(p, QStringLiteral("picCrSpec"), 262, 72, 130, 18);
    imgCrSpec = make<QLabel>(picCrSpec, QStringLiteral("imgCrSpec"), 0, 0, 130, 18);
    lneCrSpec = make<QFrame>(picCrSpec, QStringLiteral("lneCrSpec"), 65, 0, 1, 18);
    lneCrSpec->setStyleSheet(QStringLiteral("QFrame#lneCrSpec { background: #FFFFFF; border: none; }"));
    // A gray copy at the same place, hidden. As the later sibling, it is stacked above the box
    // when shown.
    imgCrSpecGray = make<QLabel>(p, QStringLiteral("imgCrSpecGray"), 262, 72, 130, 18);
    imgCrSpecGray->hide();
}

// Builds the subtitle page: the subtitle choice with its file, font, code page, size, outline,
// blur, delay, height and a play button.
void FrmOptions::buildPage4(QFrame *p)
{
    optSub[0] = make<QRadioButton>(p, indexed("optSub", 0), 8, 5, 100, 18);
    optSub[1] = make<QRadioButton>(p, indexed("optSub", 1), 110, 5, 150, 18);
    for (auto *o : optSub)
        o->setFont(controlFont());
    optSub[0]->setChecked(true);
    txtSubFile = textBox(p, QStringLiteral("txtSubFile"), QString(), 262, 4, 104);
    // The folder button ends at 394, next to the file field.
    mbSubFIle = pictureButton(p, QStringLiteral("mbSubFIle"), 370, 4, 24, 20, Glyph::Folder);
    lblSubFontStr = label(p, QStringLiteral("lblSubFontStr"), 8, 30, 100);
    cboSubFont = combo(p, QStringLiteral("cboSubFont"), false, 110, 28, 283);
    lblSubcpStr = label(p, QStringLiteral("lblSubcpStr"), 8, 54, 100);
    cboSubcp = combo(p, QStringLiteral("cboSubcp"), false, 110, 52, 283);
    lblSubSizeStr = label(p, QStringLiteral("lblSubSizeStr"), 8, 78, 100);
    // The five number fields start as 4, 2, 2, 0 and 5.
    txtSubSize = textBox(p, QStringLiteral("txtSubSize"), QStringLiteral("4"), 110, 76, 32);
    lblSubOutlineStr = label(p, QStringLiteral("lblSubOutlineStr"), 150, 78, 100);
    txtSubOutline = textBox(p, QStringLiteral("txtSubOutline"), QStringLiteral("2"), 260, 76, 32);
    lblSubBlurStr = label(p, QStringLiteral("lblSubBlurStr"), 8, 100, 100);
    txtSubBlur = textBox(p, QStringLiteral("txtSubBlur"), QStringLiteral("2"), 110, 98, 32);
    lblSubDelayStr = label(p, QStringLiteral("lblSubDelayStr"), 150, 100, 100);
    txtSubDelay = textBox(p, QStringLiteral("txtSubDelay"), QStringLiteral("0"), 260, 98, 44);
    lblSubPosHgtStr = label(p, QStringLiteral("lblSubPosHgtStr"), 8, 122, 100);
    txtSubPosHgt = textBox(p, QStringLiteral("txtSubPosHgt"), QStringLiteral("5"), 110, 120, 32);
    lblSubPosHgt2Str = label(p, QStringLiteral("lblSubPosHgt2Str"), 146, 122, 120);
    // A plain push button, which the sheet styles by name. layoutPages sizes it, because flowRow
    // would only move it.
    cmdSubPlay = make<QPushButton>(p, QStringLiteral("cmdSubPlay"), 290, 118, 104, 22);
    cmdSubPlay->setFont(controlFont());
}

// The last page holds only a centred wrapped text and the donation button.
void FrmOptions::buildPage5(QFrame *p)
{
    lblTabSpec = label(p, QStringLiteral("lblTabSpec"), 10, 30, 381, 40);
    lblTabSpec->setAlignment(Qt::AlignCenter);
    lblTabSpec->setWordWrap(true);
    cmdDonation = captionButton(p, QStringLiteral("cmdDonation"), 150, 80, 100, 29);
    cmdDonation->setCaption(QStringLiteral("♥"));
}

// Measures the current captions, so it has to run after the texts are set. Page widths are 401 and
// right is the edge the rows keep to.
void FrmOptions::layoutPages()
{
    // Every row flows from the left: labels as wide as their captions, the inputs after them.
    const int right = 393;
    // Main page: labels in one column as wide as the widest.
    int col = 0;
    // The first page's three labels share one column: the widest caption plus 2, at least 90.
    for (QLabel *l : {lblScopeStr, lblFpsStr, lblRotateStr})
        col = std::max(col, QFontMetrics(l->font()).horizontalAdvance(l->text()) + 2);
    col = std::max(col, 90);
    // The range row: label, start box, a dash at least 8 wide, end box.
    flowRow(6, 30, right, {{lblScopeStr, 4, col}, {txtScope[0], 2}, {lblScopeStr2, 3, 8}, {txtScope[1], 3}});
    flowRow(6, 56, right, {{lblFpsStr, 4, col}, {cboFps, 2}});
    flowRow(6, 82, right, {{lblRotateStr, 4, col}, {cboRotate, 2}});
    // The note under the rotation box keeps a fixed place and two lines.
    lblRotateStr2->setGeometry(10, 108, 282, 32);
    // The rotation box shows its longest item whole (the quarter turns with a flip are
    // long in English); the picture beside it gives way.
    int rotateWidth = std::max(128, 290 - cboRotate->x());
    // Starts from at least 128, or the room up to x 290: a box at x 110 starts at 180. Each item
    // then needs its text plus 34 for the arrow and padding.
    const QFontMetrics rotateMetrics(cboRotate->font());
    // The eight rotation items, looked up in the current language table.
    for (const int entry : {txt::NoFlipNoRotation, txt::FlipHorizontally, txt::FlipVertically, txt::Rotate180,
                            txt::TurnRight90, txt::TurnRightAndFlip, txt::TurnLeft90, txt::TurnLeftAndFlip})
        rotateWidth = std::max(rotateWidth, rotateMetrics.horizontalAdvance(mdlMavrell::lng[entry]) + 34);
    // Never past right, even if an item is longer.
    cboRotate->resize(std::min(rotateWidth, right - cboRotate->x()), 22);
    // The frame-rate box shows its longest item whole; the picture beside it gives way.
    int fpsWidth = 128;
    // Only two texts are measured: the "same as source" item and "23.976" with the normal-quality
    // word after it.
    const QFontMetrics fpsMetrics(cboFps->font());
    const QString longest[] = {mdlMavrell::lng[txt::SameAsSource],
                               QStringLiteral("23.976") + mdlMavrell::lng[txt::QualityNormal]};
    for (const QString &item : longest)
        fpsWidth = std::max(fpsWidth, fpsMetrics.horizontalAdvance(item) + 34);
    // Leaves at least 40 pixels between the box and right.
    fpsWidth = std::min(fpsWidth, right - 40 - cboFps->x());
    cboFps->resize(fpsWidth, 22);
    // right() is x + width - 1, so adding 7 leaves the same 6-pixel gap as the frame-rate side.
    // The picture never starts left of 296.
    const int funLeft = std::max({296, cboFps->x() + fpsWidth + 6, cboRotate->geometry().right() + 7});
    // Too narrow to show its film strip, the picture steps aside altogether.
    imgFun->setVisible(396 - funLeft >= 40);
    // Moves and redraws the picture only when its x changes. The width is at most 100 and ends at
    // 396: starting at 320, it is 76 wide.
    if (!imgFun->isHidden() && imgFun->x() != funLeft) {
        imgFun->setGeometry(funLeft, 40, std::min(100, 396 - funLeft), 90);
        imgFun->setPixmap(pix(optskin::funPicture(imgFun->size())));
    }
    // The format line spans the page width above the rows.
    lblFormatStr->setGeometry(10, 8, 381, 16);

    // Video page
    flowRow(4, 6, right, {{lblVideoBitrateStr}, {cboVideoBitrate, 4}});
    // The size row: width, "x", height, then the size list widened to right.
    flowRow(4, 32, right, {{lblSizeStr}, {txtSize[0], 2}, {lblSizeStr2, 3, 8}, {txtSize[1], 2}, {cboSize, 6}}, true);
    // The two radio buttons sit 20 pixels apart on the row that ShapCropBase frames.
    flowRow(8, 58, right, {{optScaleCrop[0]}, {optScaleCrop[1], 20}});
    flowRow(4, 80, right, {{lblCropStr}});
    flowRow(4, 98, right, {{lblExpandStr}});
    // This first pass at y 117 only gives the border row its widths, which the test below needs.
    flowRow(4, 117, right,
            {{lblExpand2Str[0]}, {txtExpand[0], 2}, {lblExpand2Str[1], 10}, {txtExpand[1], 2},
             {lblExpand2Str[2], 10}, {txtExpand[2], 2}, {lblExpand2Str[3], 10}, {txtExpand[3], 2}});
    // Borders: the label above the row when the row needs the whole width, else beside it.
    const int rowWidth = txtExpand[3]->x() + txtExpand[3]->width() - lblExpand2Str[0]->x();
    // The heading's text plus 8, the gap it needs in front of the row.
    const int headWidth = QFontMetrics(lblExpandStr->font()).horizontalAdvance(lblExpandStr->text()) + 8;
    // 389 is the page's usable width. With a row of 300 and a heading of 70, 370 fits, so the
    // heading and the row share y 110 and the crop note moves to 86.
    if (rowWidth + headWidth <= 389) {
        flowRow(4, 110, right,
                {{lblExpandStr}, {lblExpand2Str[0], 6}, {txtExpand[0], 2}, {lblExpand2Str[1], 10}, {txtExpand[1], 2},
                 {lblExpand2Str[2], 10}, {txtExpand[2], 2}, {lblExpand2Str[3], 10}, {txtExpand[3], 2}});
        lblCropStr->move(lblCropStr->x(), 86);
    } else {
        // Otherwise the heading stays at y 98 above the row and the crop note goes up to 82.
        lblCropStr->move(lblCropStr->x(), 82);
    }
    // Set after the radio rows: the radios take y 59 to 76, and the frame covers 57 to 78.
    ShapCropBase->setGeometry(6, 57, 389, 22);

    // Audio page
    flowRow(4, 6, right, {{optAudio[0]}, {optAudio[1], 24}});
    // The audio column also counts the volume caption, so the volume buttons line up with the
    // inputs. Unlike the first page, there is no 90-pixel floor.
    col = 0;
    for (QLabel *l : {lblAudioBitrateStr, lblAudioSampleStr, lblAudioDelayStr, lblVolume})
        col = std::max(col, QFontMetrics(l->font()).horizontalAdvance(l->text()) + 2);
    flowRow(4, 32, right, {{lblAudioBitrateStr, 4, col}, {cboAudioBitrate, 4}});
    flowRow(4, 60, right, {{lblAudioSampleStr, 4, col}, {cboAudioSample, 4}});
    // The check box follows the delay field with a wider gap of 14.
    flowRow(4, 88, right, {{lblAudioDelayStr, 4, col}, {txtAudioDelay, 4}, {chkAudioVolnorm, 14}});
    // The volume caption changes with its value: room for "-100" and the unit.
    lblVolume->setGeometry(8, 118, std::max(col, 150), 16);
    // The volume buttons follow the caption 6 pixels after it, 26 apart.
    for (int i = 0; i < 3; ++i)
        imgVolume[i]->move(lblVolume->x() + lblVolume->width() + 6 + i * 26, 115);

    // Subtitle page
    flowRow(4, 4, right, {{optSub[0]}, {optSub[1], 8}, {txtSubFile, 6}}, true);
    // Overrides the stretch so the file field ends at 366, before the folder button at 370, and is
    // never narrower than 60.
    txtSubFile->resize(std::max(60, 366 - txtSubFile->x()), 20);
    mbSubFIle->move(370, 4);
    // The font and code page lists share one label column, so both lists start at the same x.
    col = std::max(QFontMetrics(lblSubFontStr->font()).horizontalAdvance(lblSubFontStr->text()),
                   QFontMetrics(lblSubcpStr->font()).horizontalAdvance(lblSubcpStr->text())) + 2;
    flowRow(4, 28, right, {{lblSubFontStr, 4, col}, {cboSubFont, 4}}, true);
    flowRow(4, 52, right, {{lblSubcpStr, 4, col}, {cboSubcp, 4}}, true);
    // c1 is the left column of the three number rows, c2 the middle column of the first two.
    int c1 = 0, c2 = 0;
    for (QLabel *l : {lblSubSizeStr, lblSubBlurStr, lblSubPosHgtStr})
        c1 = std::max(c1, QFontMetrics(l->font()).horizontalAdvance(l->text()) + 2);
    for (QLabel *l : {lblSubOutlineStr, lblSubDelayStr})
        c2 = std::max(c2, QFontMetrics(l->font()).horizontalAdvance(l->text()) + 2);
    // The middle labels keep an 18-pixel gap from the left field.
    flowRow(4, 76, right, {{lblSubSizeStr, 4, c1}, {txtSubSize, 4}, {lblSubOutlineStr, 18, c2}, {txtSubOutline, 4}});
    flowRow(4, 98, right, {{lblSubBlurStr, 4, c1}, {txtSubBlur, 4}, {lblSubDelayStr, 18, c2}, {txtSubDelay, 4}});
    flowRow(4, 120, right, {{lblSubPosHgtStr, 4, c1}, {txtSubPosHgt, 4}, {lblSubPosHgt2Str, 4}});
    // The play button ends at x 395, at least 80 wide: a text of 90 gives 108 wide at x 287.
    const int playWidth = QFontMetrics(cmdSubPlay->font()).horizontalAdvance(cmdSubPlay->text()) + 18;
    cmdSubPlay->setGeometry(395 - std::max(playWidth, 80), 118, std::max(playWidth, 80), 22);
}

// Moves and resizes the preview and everything below it, then sets the dialog's height again.
void FrmOptions::fitToScreen(const QRect &workArea)
{
    // A work area lower than the dialog (a large scale on a small screen) takes the
    // height off the preview's picture, so OK, Cancel and every page stay on the screen.
    constexpr int pictureHeight = 240, leastPicture = 120, belowPreview = 330;
    // The shrink is the part of the dialog's height that does not fit, from 0 to 120, so the
    // picture keeps at least 120 of its 240 pixels.
    const int shrink = std::clamp(formHeight - workArea.height(), 0, pictureHeight - leastPicture);
    // shrink_ holds what was applied before, so only the difference is applied. The same area
    // twice does nothing; a taller area gives a negative delta and moves things back down.
    const int delta = shrink - shrink_;
    if (delta == 0)
        return;
    shrink_ = shrink;
    picPlayerFrame->resize(picPlayerFrame->width(), picPlayerFrame->height() - delta);
    picPlayerContainer->resize(picPlayerContainer->width(), picPlayerContainer->height() - delta);
    // These are children of the player frame and move with its bottom edge.
    for (QWidget *w : {static_cast<QWidget *>(imgSliderBG), static_cast<QWidget *>(imgSlider),
                       static_cast<QWidget *>(shpScope)})
        w->move(w->x(), w->y() - delta);
    // 330 - old shrink is the current place of what sat at 330 before. From 0 to 50, widgets at y
    // 330 or more move up 50. From 50 to 80, widgets at 280 or more move up 30.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && w->y() >= belowPreview - shrink_ + delta)
            w->move(w->x(), w->y() - delta);
    // The dialog loses the same height as the picture.
    setFixedSize(formWidth, formHeight - shrink_);
    // The skins are drawn for the sizes just set.
    paintSkins();
    adjustVideoLoc();
}

// Builds each skin image at the current size, so fitToScreen calls it again after every change of
// height.
void FrmOptions::paintSkins()
{
    background_ = optskin::formBackground(size());
    // The image becomes the frame's window brush, and auto fill makes the frame paint it.
    auto skin = [](QFrame *frame, const QImage &img) {
        QPalette pal = frame->palette();
        pal.setBrush(QPalette::Window, QBrush(pix(img)));
        frame->setPalette(pal);
        frame->setAutoFillBackground(true);
    };
    skin(picPlayerFrame, optskin::playerFrame(picPlayerFrame->size()));
    skin(picTime, optskin::timeBox(picTime->size()));
    // The player's container gets a near-black fill instead of a skin image.
    QPalette black = picPlayerContainer->palette();
    black.setColor(QPalette::Window, QColor(0x0A, 0x06, 0x07));
    picPlayerContainer->setPalette(black);
    picPlayerContainer->setAutoFillBackground(true);
    imgSliderBG->setPixmap(pix(optskin::sliderTrack(imgSliderBG->size())));
    imgSlider->setPixmap(pix(optskin::sliderKnob(imgSlider->size())));
    // Both spectra are drawn, in colour and in gray, whichever of them is shown.
    imgCrSpec->setPixmap(pix(optskin::spectrum(imgCrSpec->size(), false)));
    imgCrSpecGray->setPixmap(pix(optskin::spectrum(imgCrSpecGray->size(), true)));
    // The picture is drawn at its current size even while it is hidden.
    imgFun->setPixmap(pix(optskin::funPicture(imgFun->size())));
}
