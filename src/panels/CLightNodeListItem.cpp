/*
 * Paints one light row and translates mouse positions on it into messages, tooltips and permission
 * to drag. The tick states are bits in m_nCheckStates, a cached copy of the node's flags. Painting
 * reads the copy, so a flag changed directly on the node shows only after RefreshVisualState.
 * Clicks, double clicks, drags and tooltips share one hit test, CheckForClickMessageOnTickbox. The
 * painting overrides prepare background or position and pass a part mask to the four-argument
 * RenderItem.
 */
#include "panels/CLightNodeListItem.h"

#include "colour/CExistingLightListBoxItem.h"
#include "kit/Kit3Resources.h"
#include "scene/lightnode/CLightNodeBase.h"

#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

// The sprites lie side by side in the sheet in a different order from the boxes in the row, which
// run on/off, solo, pickable, lock.
const QRect CLightNodeListItem::sm_cSoloBox(90, 0, 15, 15);
const QRect CLightNodeListItem::sm_cOnOffBox(105, 0, 15, 15);
const QRect CLightNodeListItem::sm_cLockedBox(120, 0, 15, 15);
const QRect CLightNodeListItem::sm_cPickableBox(135, 0, 15, 15);

namespace {

constexpr int kBoxSize = 15;
constexpr int kBoxTop = 5;
constexpr int kBoxBottom = 19;
// Left and right column of each box's hit area, in row coordinates.
constexpr int kOnOffHit[2] = {5, 18};
// Both ends count, so a hit area is 14 columns wide. The gaps between the boxes, such as columns
// 19 to 24, belong to the row itself.
constexpr int kSoloHit[2] = {25, 38};
constexpr int kPickableHit[2] = {45, 58};
constexpr int kLockHit[2] = {65, 78};

QFont RowFont(int pixels)
{
    QFont font(QStringLiteral("Tahoma"));
    // A pixel size keeps the text in proportion to the row's fixed pixel offsets, whatever the
    // screen's DPI.
    font.setPixelSize(pixels);
    return font;
}

// The peak luminance truncated to whole watts; a value that is not a number shows as 0.
QString WattsText(float peak)
{
    // 249.9 becomes "249W", and infinity shows as 0 as well. The clamp limits the text to 16
    // digits. A value such as -0.4 truncates to -0.0, which the next test replaces.
    double watts = std::isfinite(peak) ? std::trunc(std::clamp(double(peak), -1e15, 1e15)) : 0.0;
    if (watts == 0.0)
        watts = 0.0; // no "-0"
    return QString::number(watts, 'f', 0) + QLatin1Char('W');
}

bool InColumns(int x, const int (&columns)[2])
{
    return x >= columns[0] && x <= columns[1];
}

} // namespace

CLightNodeListItem::CLightNodeListItem(void* node, unsigned clickMsg, unsigned dblClickMsg,
                                       unsigned soloMsg, unsigned onOffMsg, unsigned pickableMsg,
                                       unsigned lockMsg)
    : CDynamicListBoxItem(node, clickMsg, dblClickMsg)
    , m_nCheckStates(0)
    , m_nSoloMsg(soloMsg)
    , m_nOnOffMsg(onOffMsg)
    , m_nPickableMsg(pickableMsg)
    , m_nLockMsg(lockMsg)
{
    // The sheet is a Qt resource and can be loaded only once its resources are registered.
    RegisterKit3Resources();
    m_pixItem.load(QStringLiteral(":/res/ListGraphics.bmp"));
    // With a null node the states stay 0, all boxes clear. In a constructor this call runs this
    // class's version even when a subclass overrides it.
    RefreshVisualState();
    m_pixThumbnail = QPixmap(sm_nThumbnailSize, sm_nThumbnailSize);
    // A new QPixmap has undefined contents; black stands in until UpdateThumbnail delivers an
    // image.
    m_pixThumbnail.fill(Qt::black);
}

CLightNodeListItem::~CLightNodeListItem() = default;

// The point is relative to the row's top left corner. (30, 10) gives the solo message, while (20,
// 10) lies between two boxes and gives false.
bool CLightNodeListItem::CheckForClickMessageOnTickbox(QPoint& point, unsigned& message) const
{
    const int x = point.x();
    const int y = point.y();
    if (y < kBoxTop || y > kBoxBottom)
        return false;
    if (InColumns(x, kOnOffHit))
        message = m_nOnOffMsg;
    else if (InColumns(x, kSoloHit))
        message = m_nSoloMsg;
    else if (InColumns(x, kPickableHit))
        message = m_nPickableMsg;
    else if (InColumns(x, kLockHit))
        message = m_nLockMsg;
    else
        return false;
    return true;
}

unsigned CLightNodeListItem::GetClickMsg(QPoint& point)
{
    // Preset to the row's own message; the result of the hit test can be ignored because a miss
    // leaves the value untouched.
    unsigned message = m_nClickMsg;
    CheckForClickMessageOnTickbox(point, message);
    return message;
}

unsigned CLightNodeListItem::GetDblClickMsg(QPoint& point)
{
    unsigned message = 0;
    // The 0 keeps two quick clicks on a tick box from raising the row's double-click message.
    return CheckForClickMessageOnTickbox(point, message) ? 0 : m_nDblClickMsg;
}

bool CLightNodeListItem::CanDragFromThisLocation(QPoint& point)
{
    unsigned message = 0;
    // Tick boxes are left out, so a press that slides on one does not start moving the row.
    return !CheckForClickMessageOnTickbox(point, message);
}

std::string CLightNodeListItem::GetTooltip(QPoint& point)
{
    const CLightNodeBase* node = GetNode();
    unsigned message = 0;
    if (!node || !CheckForClickMessageOnTickbox(point, message))
        return std::string();
    // The text names the change a click would bring and reads the node itself, not the cached
    // bits. The messages are told apart by value, so the four given to the constructor must
    // differ.
    if (message == m_nSoloMsg)
        return node->IsSolo() ? "Unsolo light" : "Solo light";
    if (message == m_nOnOffMsg)
        return node->IsLightOn() ? "Turn light off" : "Turn light on";
    if (message == m_nPickableMsg)
        return node->m_bPickable ? "Set light not pickable" : "Set light pickable";
    return node->m_bLocked ? "Unlock light" : "Lock light properties";
}

void CLightNodeListItem::ResetCheckStates()
{
    CLightNodeBase* node = GetNode();
    if (!node)
        return;
    // Only the solo bit is added; the other boxes keep their state.
    m_nCheckStates |= eTIT_Solo;
    node->SetToSolo(true);
}

void CLightNodeListItem::RefreshVisualState()
{
    const CLightNodeBase* node = GetNode();
    if (!node)
        return;
    // The mask is rebuilt from nothing, so cleared flags drop out too. A light that is on and
    // locked, but neither solo nor pickable, gives 1 + 8 = 9.
    m_nCheckStates = (node->IsLightOn() ? eTIT_LightOn : 0u) | (node->IsSolo() ? eTIT_Solo : 0u) |
                     (node->m_bPickable ? eTIT_Pickable : 0u) |
                     (node->m_bLocked ? eTIT_Locked : 0u);
}

bool CLightNodeListItem::MatchItemViaId(int id) const
{
    const CLightNodeBase* node = GetNode();
    return node && static_cast<int>(node->m_nNodeId) == id;
}

bool CLightNodeListItem::GetCheckedState(eToggleItemTypes type) const
{
    return (m_nCheckStates & type) != 0;
}

void CLightNodeListItem::SetCheckedState(eToggleItemTypes type, bool value, bool applyToNode)
{
    CLightNodeBase* node = GetNode();
    if (!node)
        return;
    // Exactly one known bit is allowed. A combined value such as 3 would change two boxes here but
    // match no case in the switch below.
    if (type != eTIT_LightOn && type != eTIT_Solo && type != eTIT_Pickable &&
        type != eTIT_Locked) {
        qWarning("CLightNodeListItem::SetCheckedState: no tick box of type %u",
                 static_cast<unsigned>(type));
        return;
    }
    if (value)
        m_nCheckStates |= type;
    else
        m_nCheckStates &= ~static_cast<uint32_t>(type);
    // Without applyToNode only the box changes, and the next RefreshVisualState overwrites it with
    // the node's flag.
    if (!applyToNode)
        return;
    switch (type) {
    case eTIT_LightOn:
        node->SetToLightOn(value);
        break;
    case eTIT_Solo:
        node->SetToSolo(value);
        break;
    case eTIT_Pickable:
        node->m_bPickable = value;
        break;
    case eTIT_Locked:
        node->m_bLocked = value;
        break;
    }
}

void CLightNodeListItem::UpdateThumbnail(const unsigned char* pixels, unsigned width,
                                         unsigned height)
{
    if (!pixels || width == 0 || height == 0)
        return;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (image.isNull())
        return;
    // QImage pads each row to a multiple of 4 bytes while the source is packed: at width 19 a row
    // has 57 bytes but takes 60 in the image. One copy of the whole block would shear the picture.
    // The source must hold width * 3 * height bytes.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), pixels + rowBytes * y, rowBytes);
    m_pixThumbnail = QPixmap::fromImage(image);
}

QString CLightNodeListItem::GetDisplayName() const
{
    const CLightNodeBase* node = GetNode();
    if (!node)
        return QString();
    const wchar_t* name = node->GetName();
    QString text = QString::fromWCharArray(
        name, static_cast<int>(wcsnlen(name, CLightNodeBase::sm_nNameLength)));
    // Tested before the suffix is added, so an unnamed card light reads "<unknown> [AreaLight]".
    if (text.isEmpty())
        text = QStringLiteral("<unknown>");
    if (node->GetRenderToCard())
        text += QStringLiteral(" [AreaLight]");
    return text;
}

void CLightNodeListItem::DrawBox(QPainter& painter, const QRect& sprite, int x, int y,
                                 bool ticked) const
{
    painter.drawPixmap(QRect(x, y, kBoxSize, kBoxSize), m_pixItem,
                       sprite.translated(0, ticked ? kBoxSize : 0));
}

void CLightNodeListItem::RenderItem(QPainter& painter, const QRect& rect, bool,
                                    unsigned parts) const
{
    const CLightNodeBase* node = GetNode();
    if (!node)
        return;
    const int x = rect.left();
    const int y = rect.top();
    // The on/off box has no part bit of its own; either of these two draws it. ePP_Row (119)
    // contains both, ePP_Dragged (12) neither.
    if (parts & (ePP_HoverFrame | ePP_LockBox))
        DrawBox(painter, sm_cOnOffBox, x + 4, y + 4, GetCheckedState(eTIT_LightOn));
    if (parts & ePP_SoloBox)
        DrawBox(painter, sm_cSoloBox, x + 24, y + 4, GetCheckedState(eTIT_Solo));
    if (parts & ePP_PickableBox)
        DrawBox(painter, sm_cPickableBox, x + 44, y + 4, GetCheckedState(eTIT_Pickable));
    if (parts & ePP_LockBox)
        DrawBox(painter, sm_cLockedBox, x + 64, y + 4, GetCheckedState(eTIT_Locked));
    // Drawn whatever the mask says, so a dragged row shows it too.
    painter.drawPixmap(x + 88, y + 2, m_pixThumbnail);

    const QFont nameFont = RowFont(11);
    const QFont smallFont = RowFont(9);
    const QFontMetrics nameMetrics(nameFont);
    const int nameLeft = x + sm_nNameOffset;
    const int baseline = y + nameMetrics.height() - 1;
    if (parts & ePP_Name) {
        // With m_nWidth 300 and the row at x = 0, the limit is 300 - 11 - 111 = 178 pixels. A row
        // painted further right gets less.
        const QString text = CExistingLightListBoxItem::CutToWidth(
            GetDisplayName(), nameMetrics, m_nWidth - 11 - nameLeft);
        painter.save();
        painter.setFont(nameFont);
        painter.setPen(node->GetRenderToCard() ? QColor(189, 183, 107) : QColor(Qt::white));
        // The name sits 3 pixels lower when no second line needs the room below it.
        painter.drawText(nameLeft, baseline + ((parts & ePP_SecondLine) ? 0 : 3), text);
        painter.restore();
    }
    if (parts & ePP_SecondLine) {
        painter.save();
        painter.setFont(smallFont);
        painter.setPen(QColor(255, 255, 255, 120));
        const QString watts = WattsText(node->GetPeakLuminance());
        painter.drawText(nameLeft - 1, baseline + QFontMetrics(smallFont).height() - 1, watts);
        painter.restore();
    }
    // Drawn last, over the row's content. The class name matters: an unqualified call would reach
    // the override below, which calls back here without end.
    if (parts & ePP_HoverFrame)
        CDynamicListBoxItem::RenderItem(painter, rect);
}

void CLightNodeListItem::RenderItem(QPainter& painter, const QRect& rect) const
{
    RenderItem(painter, rect, false, ePP_Row);
}

void CLightNodeListItem::RenderItemSelected(QPainter& painter, const QRect& rect) const
{
    // Filled before the row is painted, or it would cover the content.
    painter.fillRect(rect, QColor(60, 60, 60, 255));
    RenderItem(painter, rect, true, ePP_Row);
}

void CLightNodeListItem::RenderItemDragged(QPainter& painter, const QRect& rect,
                                           const QPoint& mouse, const QPoint& offset) const
{
    CDynamicListBoxItem::RenderItemDragged(painter, rect, mouse, offset);
    QRect moved = rect;
    // Moves the rectangle without resizing it: mouse (50, 80) with offset (-10, -5) puts its
    // corner at (40, 75).
    moved.moveTopLeft(mouse + offset);
    RenderItem(painter, moved, false, ePP_Dragged);
}
