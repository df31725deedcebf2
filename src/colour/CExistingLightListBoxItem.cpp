/*
 * Draws a list row with a light's name in white 11-pixel Tahoma, on orange when selected. The name
 * is fetched from the accessor at each drawing, so a renamed node shows its new name at the next
 * repaint. The accessor is held by reference and must outlive the row.
 */
#include "colour/CExistingLightListBoxItem.h"

#include "interfaces/IProjectNodeAccessor.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

CExistingLightListBoxItem::CExistingLightListBoxItem(IProjectNodeAccessor& accessor, int nodeId)
    : CDynamicListBoxItem(nullptr, static_cast<unsigned>(-1), 256)
    , m_rAccessor(accessor)
    , m_nNodeId(nodeId)
{
}

std::string CExistingLightListBoxItem::GetName() const
{
    std::string name;
    if (!m_rAccessor.GetNodeName(m_nNodeId, name))
        return "<Unknown>";
    return name;
}

QString CExistingLightListBoxItem::CutToWidth(const QString& text, const QFontMetrics& metrics,
                                              int width)
{
    QString cut = text;
    // A text exactly as wide as the limit is cut too. The dots are added after the loop and do not
    // count towards width.
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut) >= width) {
        // A character outside the basic plane goes whole.
        const int last = cut.size() - 1;
        cut.chop(last > 0 && cut.at(last).isLowSurrogate() && cut.at(last - 1).isHighSurrogate()
                     ? 2
                     : 1);
    }
    if (cut.size() != text.size())
        cut += QStringLiteral("...");
    return cut;
}

void CExistingLightListBoxItem::RenderItem(QPainter& painter, const QRect& rect) const
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    // A row 200 wide cuts names to under 175 pixels, measured in the font they are drawn with.
    const QString name = CutToWidth(QString::fromStdString(GetName()), metrics, m_nWidth - 25);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(5, rect.top() + 5 + metrics.height() - 2, name);
    painter.restore();
    CDynamicListBoxItem::RenderItem(painter, rect);
}

void CExistingLightListBoxItem::RenderItemSelected(QPainter& painter, const QRect& rect) const
{
    // Filled first, since RenderItem draws the text on top.
    painter.fillRect(rect, QColor(255, 127, 0));
    RenderItem(painter, rect);
}
