/*
 * Parses a layout record from front to back without building anything from it. IsWellFormed checks
 * the header, then picks a section parser by marker byte until the data runs out; the first
 * failure ends the check. The parsers share the one stream in CRecordReader, so each must consume
 * exactly the fields of its part, or the next starts at the wrong byte.
 */
#include "kit/CZarimLayoutRecord.h"

#include <QDataStream>

namespace {

// Markers of Qt's layout record.
const int g_nVersionMarker = 0xff;
const quint8 g_nDockStateMarker = 0xfd;
const quint8 g_nToolBarStateMarker = 0xfe;
// Equal to g_nSequenceMarker without a clash: this one is tested only where a section starts, the
// other only inside DockInfo.
const quint8 g_nToolBarStateMarkerEx = 0xfc;
const quint8 g_nFloatingTabMarker = 0xf9;
const quint8 g_nSequenceMarker = 0xfc;
const quint8 g_nTabMarker = 0xfa;
const quint8 g_nWidgetMarker = 0xfb;

const int g_nAreaCount = 4;
// Bounds the recursion of DockInfo, so that a damaged record cannot exhaust the stack: depths 0 to
// 16 are read, 17 is refused.
const int g_nMaxNesting = 16;

class CRecordReader
{
public:
    explicit CRecordReader(const QByteArray& record)
        : m_stream(record)
    {
        // Fixed, so that decoding does not vary with the Qt release the program runs on.
        m_stream.setVersion(QDataStream::Qt_5_0);
    }

    // QDataStream keeps its first error, so a failed read also makes the later checks fail.
    bool Ok() const { return m_stream.status() == QDataStream::Ok; }
    bool AtEnd() const { return m_stream.atEnd(); }

    bool Byte(quint8& value)
    {
        m_stream >> value;
        return Ok();
    }
    bool Int(qint32& value)
    {
        m_stream >> value;
        return Ok();
    }
    bool Ints(int count)
    {
        qint32 value = 0;
        for (int i = 0; i < count; ++i) {
            if (!Int(value))
                return false;
        }
        return true;
    }
    bool Name()
    {
        QString name;
        m_stream >> name;
        return Ok();
    }
    bool AreaIndex()
    {
        qint32 area = -1;
        return Int(area) && area >= 0 && area < g_nAreaCount;
    }

    // One dock area's (or nested group's) items.
    bool DockInfo(int depth)
    {
        if (depth > g_nMaxNesting)
            return false;
        quint8 marker = 0;
        if (!Byte(marker))
            return false;
        // A tab group holds one integer more than a sequence, between marker and orientation.
        if (marker == g_nTabMarker) {
            if (!Ints(1))
                return false;
        } else if (marker != g_nSequenceMarker) {
            return false;
        }
        quint8 orientation = 0;
        qint32 count = 0;
        if (!Byte(orientation) || (orientation != Qt::Horizontal && orientation != Qt::Vertical) ||
            !Int(count) || count < 0)
            return false;
        // The count needs no upper bound: each item reads at least its marker, so an inflated
        // count fails once the data ends.
        for (qint32 i = 0; i < count; ++i) {
            quint8 itemMarker = 0;
            if (!Byte(itemMarker))
                return false;
            if (itemMarker == g_nWidgetMarker) {
                quint8 flags = 0;
                if (!Name() || !Byte(flags) || !Ints(4))
                    return false;
            } else if (itemMarker == g_nSequenceMarker) {
                if (!Ints(4) || !DockInfo(depth + 1))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    bool DockSection()
    {
        qint32 count = 0;
        if (!Int(count) || count < 0 || count > g_nAreaCount)
            return false;
        for (qint32 i = 0; i < count; ++i) {
            if (!AreaIndex() || !Ints(2) || !DockInfo(0))
                return false;
        }
        // The central widget's size and the four corners.
        return Ints(2 + 4);
    }

    // The extended form stores four integers per toolbar, the other form three; the wrong choice
    // would misplace the fields that follow.
    bool ToolBarSection(bool extended)
    {
        qint32 lines = 0;
        if (!Int(lines) || lines < 0)
            return false;
        for (qint32 line = 0; line < lines; ++line) {
            qint32 count = 0;
            if (!AreaIndex() || !Int(count) || count < 0)
                return false;
            for (qint32 k = 0; k < count; ++k) {
                quint8 shown = 0;
                if (!Name() || !Byte(shown) || !Ints(extended ? 4 : 3))
                    return false;
            }
        }
        return true;
    }

    bool FloatingTabSection()
    {
        // The group window's rectangle, then its items.
        return Ints(4) && DockInfo(0);
    }

private:
    QDataStream m_stream;
};

} // namespace

bool CZarimLayoutRecord::IsWellFormed(const QByteArray& record, int version)
{
    CRecordReader reader(record);
    qint32 marker = 0;
    qint32 recordVersion = 0;
    // An empty record already fails the first read, which is how RestoreState turns down empty
    // text.
    if (!reader.Int(marker) || marker != g_nVersionMarker || !reader.Int(recordVersion) ||
        recordVersion != version)
        return false;
    // A trailing byte is read as a section marker and has to start a complete section. A record
    // that ends right after the version passes.
    while (!reader.AtEnd()) {
        quint8 section = 0;
        if (!reader.Byte(section))
            return false;
        bool ok = false;
        if (section == g_nDockStateMarker)
            ok = reader.DockSection();
        else if (section == g_nToolBarStateMarkerEx)
            ok = reader.ToolBarSection(true);
        else if (section == g_nToolBarStateMarker)
            ok = reader.ToolBarSection(false);
        else if (section == g_nFloatingTabMarker)
            ok = reader.FloatingTabSection();
        if (!ok)
            return false;
    }
    return true;
}
