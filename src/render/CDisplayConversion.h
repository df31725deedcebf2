#pragma once

#include "render/PixelsEight.h"
#include "render/PixelsFour.h"
#include "scene/lightnode/eChannels.h"

#include <OpenColorIO/OpenColorIO.h>

#include <QtGlobal>

#include <memory>
#include <vector>

class CChannelBounds;
class QImage;
struct CCacheColour;
struct CDisplayByteRanges;

// Turns an RGBA float image into the 8-bit picture a view shows, in one pass over the pixels:
// each band of rows (the row-band rule, on the worker pool) goes a few rows at a time through
// the display processor and the channel view and from there into the picture.
//
// A processor that transforms each channel on its own gives every byte value from a contiguous
// range of inputs. For such a processor the conversion finds, once, the inputs at which each
// byte value begins (by bisection over the processor's own results, then checked against them)
// and turns pixels into bytes by looking their values up there (opaque ones, and transparent
// ones of the premultiplied view, where the view clears them; in other views but the HSV ones
// whatever their alpha): the same bytes as the processor gives, without running it per pixel.
// Translucent pixels of the views that show them over something (the checker and the
// premultiplied view) take the view's bytes of the least and the greatest result the
// processor's bounds allow, four pixels at a time (eight where the processor has AVX2), when
// both give the same bytes. Transparent black, what a map shows where nothing lies, takes bytes
// worked out once per conversion in every view. Only the other pixels go through the
// processor.
class CDisplayConversion
{
public:
    using ProcessorPtr = OCIO_NAMESPACE::ConstProcessorRcPtr;

    // How the source stores its rows.
    enum class eRowOrder
    {
        TopFirst,
        BottomFirst
    };

    // One picture's conversion, row by row: ConvertRows may be called from any thread for rows
    // no other call converts at the same time. Valid while the conversion, the source and the
    // target are.
    class CPass
    {
    public:
        // Whether it converts anything (false for a wrong target or source).
        bool IsValid() const { return m_pBits != nullptr; }
        // Display rows first to end - 1.
        void ConvertRows(int first, int end) const;

    private:
        friend class CDisplayConversion;

        // The bytes of the translucent pixels of row y at four columns from the bounds, and
        // per lane whether they are exact: the least and the greatest result give the same.
        PixelsFour::Mask4 TranslucentFour(const CCacheColour* row, const int* x, int y,
                                          uchar (*bytes)[3]) const;
        // The translucent pixels of row y at count columns through the bounds: the exact ones
        // into line, the columns of the others over the first of columns; their count.
        int BoundTranslucent(const CCacheColour* row, int* columns, int count, int y,
                             uchar* line) const;
#ifdef LUMERIN_EIGHT_WIDE
        // The same eight pixels at a time, on a processor with AVX2.
        LUMERIN_AVX2 int BoundTranslucentEight(const CCacheColour* row, int* columns, int count,
                                               int y, uchar* line) const;
#endif

        OCIO_NAMESPACE::ConstCPUProcessorRcPtr m_pCpu;
        const CDisplayByteRanges* m_pRanges = nullptr; // null: no look-ups
        const CChannelBounds* m_pBounds = nullptr;     // null: translucent ones processed
        bool m_bEightWide = false;
        eChannels m_eChannels = eCH_RGB;
        const CCacheColour* m_pSource = nullptr;
        int m_nWidth = 0;
        int m_nHeight = 0;
        bool m_bBottomFirst = false;
        uchar* m_pBits = nullptr;
        qsizetype m_nBytesPerLine = 0;
        // Rows of the bytes of transparent black: a row whose column 0 lies on a dark checker
        // square, then one on a light square.
        std::vector<uchar> m_vecBlack;
    };

    CDisplayConversion();
    ~CDisplayConversion();
    CDisplayConversion(const CDisplayConversion&) = delete;
    CDisplayConversion& operator=(const CDisplayConversion&) = delete;

    // Writes the width x height source into target, an RGB888 image of that size: each of red,
    // green and blue min(c x 255, 255) truncated, 0 when not above 0, after the processor and
    // the channel view. An empty processor leaves the colours as they are; the channel view's
    // checker counts rows as the source stores them. An OpenColorIO error is logged and leaves
    // the rows as the processor left them. Throws std::bad_alloc when the system gives no memory
    // for the conversion.
    void Convert(const ProcessorPtr& processor, eChannels channels, const CCacheColour* source,
                 int width, int height, eRowOrder order, QImage& target);

    // Whether passes begun from now take translucent pixels eight at a time where the processor
    // has AVX2 (the default), or four at a time on any: tests check both ways.
    static void AllowEightWide(bool allow);

    // The same conversion, for the caller to run by rows (bits() of target is taken here).
    // Throws std::bad_alloc as Convert does; what it found for later passes stays whole.
    CPass Begin(const ProcessorPtr& processor, eChannels channels, const CCacheColour* source,
                int width, int height, eRowOrder order, QImage& target);

private:
    // The processor the ranges were looked for, and its ranges (null when it has none).
    bool m_bRangesKnown = false;
    ProcessorPtr m_pRangesProcessor;
    std::unique_ptr<const CDisplayByteRanges> m_pRanges;
    // The processor's bounds, found for the first view that takes them (null: none).
    bool m_bBoundsKnown = false;
    std::unique_ptr<const CChannelBounds> m_pBounds;
};
