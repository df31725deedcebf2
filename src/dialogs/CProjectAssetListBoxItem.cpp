/*
 * Draws one row in three parts: the name on a grey field, the path, and a box with a red cross.
 * NameColumnWidth is the shared measure: RenderItem splits the row by it and RowWidthShowing works
 * it backwards, so the dialog can widen its list until names fit. CrossBox gives the dialog the
 * area where a click clears the path.
 */
#include "dialogs/CProjectAssetListBoxItem.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <utility>

namespace
{
const QColor kNameFill(102, 102, 102);
const QColor kSelectedFill(119, 171, 255);

// The name and path font.
QFont RowFont()
{
    QFont font("Tahoma");
    font.setPixelSize(11);
    return font;
}

// The name column's width in a row of that size: 30% of the width left of the cross box.
int NameColumnWidth(int width, int height)
{
    return int((width - height) * 0.3);
}

// Room kept in the name column beside the name.
constexpr int kNameMargin = 14;

// The text cut one character at a time from its end, with "..." once cut, until it is
// narrower than the limit.
QString Fitted(const QFontMetrics& metrics, QString text, int limit)
{
    // Once a character is gone the dots count towards the width too. A limit too small for even
    // one character leaves the dots alone.
    bool cut = false;
    while (!text.isEmpty() && metrics.horizontalAdvance(cut ? text + "..." : text) >= limit) {
        text.chop(1);
        cut = true;
    }
    return cut ? text + "..." : text;
}
} // namespace

// The base gets the click message and the double-click message: for an image row 258 | 4096 =
// 4354, and 258.
CProjectAssetListBoxItem::CProjectAssetListBoxItem(std::string name, std::string path, int kind,
                                                   int clickFlag)
    : CDynamicListBoxItem(nullptr, unsigned(kind | clickFlag), unsigned(kind)),
      m_strName(std::move(name)), m_strPath(std::move(path))
{
}

void CProjectAssetListBoxItem::UpdatePath(std::string path)
{
    m_strPath = std::move(path);
}

int CProjectAssetListBoxItem::RowWidthShowing(const std::string& name, int height)
{
    const int needs = QFontMetrics(RowFont()).horizontalAdvance(QString::fromUtf8(name.c_str())) +
                      kNameMargin + 1;
    // A name 100 pixels wide needs 115, because Fitted cuts text that is not strictly below the
    // column less 14. With height 20 the width is ceil(115 / 0.3) + 20 = 404, whose column is
    // int(384 * 0.3) = 115. The loop makes up for a pixel lost to rounding.
    int width = static_cast<int>(std::ceil(needs / 0.3)) + height;
    while (NameColumnWidth(width, height) < needs)
        ++width;
    return width;
}

QRect CProjectAssetListBoxItem::CrossBox(int width, int height)
{
    return QRect(QPoint(width - height + 5, 5), QPoint(width - 6, height - 6));
}

void CProjectAssetListBoxItem::RenderItem(QPainter& painter, const QRect& rect) const
{
    const int x1 = rect.left();
    const int y1 = rect.top();
    const int x2 = rect.right();
    const int y2 = rect.bottom();
    const int h = y2 - y1 + 1;
    const int nw = NameColumnWidth(rect.width(), h);
    const int pw = rect.width() - h - nw;

    painter.save();
    painter.fillRect(QRect(QPoint(x1, y1), QPoint(x1 + nw - 1, y2)), kNameFill);
    const QFont font = RowFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int baseline = y1 + metrics.height() + 2;
    painter.setPen(Qt::white);
    painter.drawText(x1 + 5, baseline,
                     Fitted(metrics, QString::fromUtf8(m_strName.c_str()), nw - kNameMargin));
    const QString path =
        m_strPath.empty() ? QString("<Not Set>") : QString::fromLocal8Bit(m_strPath.c_str());
    painter.drawText(x1 + nw + 4, baseline, Fitted(metrics, path, pw - 11));
    painter.drawLine(x1 + nw, y1, x1 + nw, y2);

    const QRect box(QPoint(x2 - h + 5, y1 + 5), QPoint(x2 - 6, y1 + h - 6));
    painter.setBrush(Qt::NoBrush);
    // drawRect's outline reaches one pixel past the size it is given, so the smaller rectangle
    // keeps it inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(QPoint(box.left() + 2, box.top() + 2), box.bottomRight());
    painter.drawLine(box.topRight(), QPoint(box.left() + 2, box.bottom()));
    painter.restore();

    CDynamicListBoxItem::RenderItem(painter, rect);
}

void CProjectAssetListBoxItem::RenderItemSelected(QPainter& painter, const QRect& rect) const
{
    // The highlight stays visible beside the name column only, as RenderItem paints that column
    // over it.
    painter.fillRect(rect, kSelectedFill);
    RenderItem(painter, rect);
}
