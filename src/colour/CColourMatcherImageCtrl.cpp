/*
 * Draws an HDR image scaled to fit, in one of four render modes, and turns mouse actions on it
 * into HSV colours for its container. Initialise() analyses the image into a hue/saturation
 * histogram, m_cUsage, and then renders m_imgDisplay; a new threshold or mode only renders again.
 * Painting records the scale in m_fViewScale, which the mouse handlers use to get from view
 * positions to image pixels. Point mode samples on the press, while rectangle and lasso modes
 * gather a drag and sample on release. Rendering, hovering and sampling apply the same dominance
 * and coverage tests, so that picks agree with the picture.
 */
#include "colour/CColourMatcherImageCtrl.h"

#include "colour/IColourMatcherImageContainer.h"
#include "core/CWorkerPool.h"
#include "kit/ZarimPointer.h"
#include "render/HsvConversion.h"
#include "scene/project/CHdrImageSource.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// One slot more than the greatest number of points, for the copy of the first point that closes
// the outline.
constexpr int scLassoSlots = CColourMatcherImageCtrl::scMaxLassoPoints + 1;
constexpr size_t scBins = static_cast<size_t>(CHSVUsage::scSide) * CHSVUsage::scSide;

// Splits the rows into one band per thread (at least 32 rows a band) and runs
// work(band, firstRow, endRow) for each, on the calling thread and the global pool.
int RowBandCount(int height)
{
    // With 8 threads, 1080 rows give 33 and are limited to 8 bands, while 20 rows give 0 and are
    // raised to 1. The max keeps the upper limit at 1 or more, as std::clamp needs.
    return std::clamp(height / 32, 1, std::max(QThread::idealThreadCount(), 1));
}

template <typename Work>
void ForRowBands(int height, Work work)
{
    const int count = RowBandCount(height);
    auto run = [&work, count, height](size_t index) {
        const int band = static_cast<int>(index);
        // A band ends where the next begins, by the same formula, so each row belongs to exactly
        // one band: 100 rows in 3 bands split into 0-33, 33-66 and 66-100, ends excluded. The
        // product is taken in long long so that it cannot overflow an int.
        const long long first = static_cast<long long>(height) * band / count;
        const long long end = static_cast<long long>(height) * (band + 1) / count;
        work(band, static_cast<int>(first), static_cast<int>(end));
    };
    // Callers use the bands' results as soon as this returns, so Run() has to have finished every
    // index by then.
    CWorkerPool::Shared().Run(static_cast<size_t>(count), run);
}

// A byte of channel x 255: above 255 gives 255, at or below 0 (and NaN) gives 0, else truncated.
unsigned char ToByte(float scaled)
{
    // Written as a negated comparison because NaN fails every ordering test; it must not reach the
    // cast below, which is undefined for values outside the byte range.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<unsigned char>(scaled);
}

// Red, green and blue divided by the largest of them; black when that is not positive.
QRgb NormalisedColour(const CCacheColour& pixel)
{
    // For example (0.5, 0.25, 0) becomes (255, 127, 0): brightness is lost and the ratio between
    // the channels stays.
    const float greatest = std::max({pixel.r, pixel.g, pixel.b});
    if (!(greatest > 0.0f))
        return qRgb(0, 0, 0);
    // Divided first, so the largest channel is exactly 255.
    return qRgb(ToByte(pixel.r / greatest * 255.0f), ToByte(pixel.g / greatest * 255.0f),
                ToByte(pixel.b / greatest * 255.0f));
}

bool IsBlack(const Imath::V3f& hsv)
{
    return hsv.x == 0.0f && hsv.y == 0.0f && hsv.z == 0.0f;
}

// The usage bin of an HSV triple.
size_t BinOf(const Imath::V3f& hsv)
{
    int column = 0, row = 0;
    CHSVUsage::Bin(hsv.x, hsv.y, column, row);
    return static_cast<size_t>(CHSVUsage::Index(column, row));
}

} // namespace

CColourMatcherImageCtrl::CColourMatcherImageCtrl(QWidget* parent, const QRect&,
                                                 IColourMatcherImageContainer& container,
                                                 const CHdrImageSource& image)
    : QWidget(parent)
    , m_rImage(image)
    , m_nAnalysedWidth(0)
    , m_nAnalysedHeight(0)
    , m_bShowImage(false)
    , m_eSampleMode(SM_POINT)
    , m_fViewScale(1.0f)
    , m_rContainer(container)
    , m_bButtonHeld(false)
    , m_bMoved(false)
    , m_eRenderMode(RM_HSV)
    , m_fThreshold(0.0f)
    , m_nLassoPointCount(0)
{
    // Without tracking, Qt sends move events only while a button is down, and the colour under a
    // free pointer could not be reported.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

CColourMatcherImageCtrl::~CColourMatcherImageCtrl() = default;

// Allocates the lasso buffers at full size once, so that a drag never grows them. NewDragPoint()
// ignores points while they are not allocated.
bool CColourMatcherImageCtrl::Startup()
{
    try {
        m_vecLassoX.assign(scLassoSlots, 0.0f);
        m_vecLassoY.assign(scLassoSlots, 0.0f);
        m_vecLassoPoints.assign(scLassoSlots, QPoint());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The order matters: rendering in coverage mode reads both the threshold and the usage that
// ProcessHsvData() leaves behind.
bool CColourMatcherImageCtrl::Initialise(float threshold)
{
    m_fThreshold = threshold;
    ProcessHsvData();
    RefreshControlImage();
    return true;
}

// Renders without analysing again, since the histogram does not depend on the threshold.
void CColourMatcherImageCtrl::UpdateExposure(float threshold)
{
    m_fThreshold = threshold;
    RefreshControlImage();
}

void CColourMatcherImageCtrl::ChangeRenderMode(eRenderMode mode)
{
    if (mode == m_eRenderMode)
        return;
    m_eRenderMode = mode;
    RefreshControlImage();
}

void CColourMatcherImageCtrl::ChangeSampleMode(eSampleMode mode)
{
    m_eSampleMode = mode;
}

const CHSVUsage& CColourMatcherImageCtrl::GetHSVUsage() const
{
    return m_cUsage;
}

// Zeroing the analysed size makes HsvAt() fail, so hovering and point picks find no colour, and
// clearing m_bShowImage leaves a black view. The next Initialise() restores both.
void CColourMatcherImageCtrl::ReleaseImageData()
{
    m_nAnalysedWidth = m_nAnalysedHeight = 0;
    m_bShowImage = false;
    m_imgDisplay = QImage();
    m_cUsage.Replace({}, {}, 0.0f);
}

// Even-odd test: counts the polygon edges that a ray from the point towards larger x crosses, and
// an odd count means inside. In the square (0,0), (4,0), (4,4), (0,4) the point (1,1) crosses only
// the edge at x 4, so it is inside.
bool CColourMatcherImageCtrl::pnpoly(int count, const float* xs, const float* ys, float x,
                                     float y)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        // The two strict comparisons count a vertex level with the point for only one of its
        // edges. They also reject horizontal edges, so the division never has a zero divisor; the
        // zero-length edge of a closed outline drops out the same way.
        if ((ys[i] > y) != (ys[j] > y) &&
            x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i])
            inside = !inside;
    }
    return inside;
}

// The limit falls with the square of the threshold: 200 gives a factor of 1 and passes values
// above 1.0, 400 gives 2 and passes values above 0.25. Above 995 everything passes, black
// included.
bool CColourMatcherImageCtrl::PassesDominance(float value, float threshold)
{
    const float factor = threshold * 5.0f / 1000.0f;
    return value * factor * factor > 1.0f || threshold > 995.0f;
}

// A higher threshold admits rarer colours: 250 requires a fraction of at least 0.75, and 1000
// lowers the limit to 0. RenderDisplay() uses the same limit for each bin, so the two must be
// changed together.
bool CColourMatcherImageCtrl::PassesCoverage(const Imath::V3f& hsv) const
{
    return m_cUsage.CoverageFraction(hsv.x, hsv.y) >= 1.0f - m_fThreshold / 1000.0f;
}

// Builds the histogram behind m_cUsage: for each hue/saturation bin, the weighted number of pixels
// and the greatest value seen. Needs a full pass over the image, split into row bands.
void CColourMatcherImageCtrl::ProcessHsvData()
{
    const CCacheColour* pixels = m_rImage.GetPixels();
    const int width = m_rImage.GetWidth();
    const int height = m_rImage.GetHeight();
    // Cleared before the checks so that a failed analysis leaves no valid size behind, and HsvAt()
    // and coverage rendering refuse to use it.
    m_nAnalysedWidth = m_nAnalysedHeight = 0;
    if (!pixels || width <= 0 || height <= 0) {
        qDebug("Error: Failed to generate HSV data from source "
               "[CColourMatcherImageCtrl::ProcessHsvData]");
        return;
    }

    // Each band converts its rows and counts them into histograms of its own, added up after.
    struct CBandUsage
    {
        std::vector<double> m_vecCoverage = std::vector<double>(scBins, 0.0);
        std::vector<float> m_vecBrightest = std::vector<float>(scBins, 0.0f);
    };
    // Sized by the same RowBandCount() that ForRowBands() uses, so every band index has its own
    // entry and no two threads write to the same histogram.
    std::vector<CBandUsage> bandUsage(static_cast<size_t>(RowBandCount(height)));
    // An image exactly twice as wide as high, such as 2048 x 1024, is taken as a
    // latitude-longitude panorama.
    const bool latLong = static_cast<long long>(height) * 2 == width;
    const double halfHeight = height / 2.0;
    ForRowBands(height, [&](int band, int firstRow, int endRow) {
        CBandUsage& usage = bandUsage[static_cast<size_t>(band)];
        for (int row = firstRow; row < endRow; ++row) {
            // In a panorama the rows towards the poles cover less of the sphere and count for
            // less: with 1024 rows, row 512 weighs 1, row 256 about 0.71 and row 0 practically
            // nothing. The clamp removes any tiny negative cosine caused by rounding.
            double weight = 1.0;
            if (latLong)
                weight = std::clamp(std::cos((row - halfHeight) * M_PI / height), 0.0, 1.0);
            const size_t start = static_cast<size_t>(row) * width;
            for (int column = 0; column < width; ++column) {
                const CCacheColour& pixel = pixels[start + column];
                const Imath::V3f value = RgbToHsv(pixel.r, pixel.g, pixel.b);
                // Black has no hue or saturation of its own, and counting it would fill one bin
                // with pixels that show no colour.
                if (IsBlack(value))
                    continue;
                const size_t bin = BinOf(value);
                usage.m_vecBrightest[bin] = std::max(usage.m_vecBrightest[bin], value.z);
                usage.m_vecCoverage[bin] += weight;
            }
        }
    });

    std::vector<float> coverage(scBins, 0.0f);
    std::vector<float> brightest(scBins, 0.0f);
    float highest = 0.0f;
    // Adds the bands together in double and narrows to float only at the end, so that small row
    // weights are not lost in large sums. The highest total is kept as the divisor for coverage
    // fractions.
    for (size_t bin = 0; bin < scBins; ++bin) {
        double sum = 0.0;
        for (const CBandUsage& usage : bandUsage) {
            sum += usage.m_vecCoverage[bin];
            brightest[bin] = std::max(brightest[bin], usage.m_vecBrightest[bin]);
        }
        coverage[bin] = static_cast<float>(sum);
        highest = std::max(highest, coverage[bin]);
    }
    m_cUsage.Replace(std::move(coverage), std::move(brightest), highest);
    // Set last, once the usage is in place: a size equal to the image's is what marks the analysis
    // as usable.
    m_nAnalysedWidth = width;
    m_nAnalysedHeight = height;
}

void CColourMatcherImageCtrl::RefreshControlImage()
{
    if (!m_rImage.GetPixels() || m_rImage.GetWidth() <= 0 || m_rImage.GetHeight() <= 0)
        return;
    m_bShowImage = true;
    const float scale = FitScale();
    // A view without room renders when it gets some.
    if (scale > 0.0f)
        RenderDisplay(ShownSize(scale));
    else
        m_imgDisplay = QImage();
    update();
}

// Gives the scale that fits the image into the view without ever enlarging it, or 0 when nothing
// could be shown. A 2000 x 1000 image in a 1000 x 400 view first gets 0.5 from the width; that
// would be 500 high, so the height lowers it to 0.4, showing 800 x 400.
float CColourMatcherImageCtrl::FitScale() const
{
    const int width = m_rImage.GetWidth();
    const int height = m_rImage.GetHeight();
    if (width <= 0 || height <= 0)
        return 0.0f;
    float scale = 1.0f;
    if (width > this->width())
        scale = static_cast<float>(this->width()) / static_cast<float>(width);
    if (this->height() < static_cast<int>(scale * static_cast<float>(height)))
        scale = static_cast<float>(this->height()) / static_cast<float>(height);
    return scale > 0.0f && !ShownSize(scale).isEmpty() ? scale : 0.0f;
}

// Truncates to whole pixels. Rendering and painting both take their size from here, so
// paintEvent() can compare sizes exactly to see whether the picture is up to date.
QSize CColourMatcherImageCtrl::ShownSize(float scale) const
{
    return QSize(static_cast<int>(static_cast<float>(m_rImage.GetWidth()) * scale),
                 static_cast<int>(static_cast<float>(m_rImage.GetHeight()) * scale));
}

void CColourMatcherImageCtrl::RenderDisplay(const QSize& size)
{
    const CCacheColour* pixels = m_rImage.GetPixels();
    const int width = m_rImage.GetWidth();
    const int height = m_rImage.GetHeight();
    const int shownWidth = size.width();
    const int shownHeight = size.height();
    // Enlarging is refused because the column weights below let an image column touch at most two
    // shown columns, which holds only while a shown pixel is at least one image pixel wide.
    if (!pixels || width <= 0 || height <= 0 || shownWidth <= 0 || shownHeight <= 0 ||
        shownWidth > width || shownHeight > height)
        return;
    if (m_imgDisplay.size() != size) {
        m_imgDisplay = QImage(size, QImage::Format_RGB32);
        if (m_imgDisplay.isNull())
            return;
    }
    QImage& image = m_imgDisplay;
    // The factor is the square of the exposure, so halving the threshold quarters the brightness:
    // a linear 1.0 that shows as 255 drops to 63.
    const float exposure = m_fThreshold * 48.0f / 1000.0f;
    const float factor = exposure * exposure;
    // The coverage test depends on the bin alone: decided once per bin.
    std::vector<unsigned char> binShown;
    // The usage describes the image only while the sizes agree; otherwise coverage mode renders
    // black.
    const bool analysed = m_nAnalysedWidth == width && m_nAnalysedHeight == height;
    if (m_eRenderMode == RM_COVERAGE && analysed) {
        binShown.resize(scBins);
        const float lowest = 1.0f - m_fThreshold / 1000.0f;
        const float highest = m_cUsage.GetHighestCoverage();
        for (size_t bin = 0; bin < scBins; ++bin) {
            // The highest coverage is 0 when the image has no pixel that is not black, and the
            // test avoids dividing by it.
            const float fraction = highest != 0.0f ? m_cUsage.GetCoverage()[bin] / highest : 0.0f;
            binShown[bin] = fraction >= lowest;
        }
    }
    const eRenderMode mode = m_eRenderMode;
    const float threshold = m_fThreshold;
    const auto shown = [&](const CCacheColour& pixel) {
        switch (mode) {
        case RM_HSV:
            return qRgb(ToByte(pixel.r * factor), ToByte(pixel.g * factor),
                        ToByte(pixel.b * factor));
        case RM_HS:
            return NormalisedColour(pixel);
        case RM_DOMINANCE:
            return PassesDominance(std::max({pixel.r, pixel.g, pixel.b}), threshold)
                       ? NormalisedColour(pixel)
                       : qRgb(0, 0, 0);
        case RM_COVERAGE:
            return analysed && binShown[BinOf(RgbToHsv(pixel.r, pixel.g, pixel.b))]
                       ? NormalisedColour(pixel)
                       : qRgb(0, 0, 0);
        }
        return qRgb(0, 0, 0);
    };
    // Each shown pixel is the mean of the rendered pixels under it, each weighted by the part of
    // it inside: a shown pixel covers width / shownWidth image columns and height / shownHeight
    // rows. Image column x gives weight[x] to shown column column[x] and the rest of its width
    // to the next.
    const double columnsEach = static_cast<double>(width) / shownWidth;
    const double rowsEach = static_cast<double>(height) / shownHeight;
    std::vector<int> column(static_cast<size_t>(width));
    std::vector<double> weight(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // With 5 columns shown as 2, each shown column covers 2.5: columns 0 and 1 go wholly to
        // shown column 0, column 2 gives half to each, and columns 3 and 4 go to shown column 1.
        // The min guards against the division rounding up past the last column.
        column[x] = std::min(static_cast<int>(x / columnsEach), shownWidth - 1);
        weight[x] = std::clamp((column[x] + 1) * columnsEach - x, 0.0, 1.0);
    }
    ForRowBands(shownHeight, [&](int, int bandBegin, int bandEnd) {
        // One column more than shown, because the remainder of the last image column is added to
        // the column after it, even when that remainder is 0. Each band has its own sums.
        std::vector<double> sums(static_cast<size_t>(shownWidth + 1) * 3);
        for (int row = bandBegin; row < bandEnd; ++row) {
            std::fill(sums.begin(), sums.end(), 0.0);
            const double top = row * rowsEach;
            const double bottom = (row + 1) * rowsEach;
            const int end = std::min(static_cast<int>(std::ceil(bottom)), height);
            for (int y = static_cast<int>(top); y < end; ++y) {
                // The part of image row y that lies inside the shown row. With 5 rows shown as 2,
                // the first shown row takes rows 0, 1 and 2 with weights 1, 1 and 0.5, and the
                // second takes 0.5 of row 2 and all of rows 3 and 4.
                const double rowWeight = std::min<double>(y + 1, bottom) - std::max<double>(y, top);
                const CCacheColour* in = pixels + static_cast<size_t>(y) * width;
                for (int x = 0; x < width; ++x) {
                    const QRgb colour = shown(in[x]);
                    const double rgb[3] = {static_cast<double>(qRed(colour)),
                                           static_cast<double>(qGreen(colour)),
                                           static_cast<double>(qBlue(colour))};
                    double* sum = &sums[static_cast<size_t>(column[x]) * 3];
                    const double first = rowWeight * weight[x];
                    const double second = rowWeight - first;
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += rgb[c] * first;
                        sum[c + 3] += rgb[c] * second;
                    }
                }
            }
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
            const double area = columnsEach * rowsEach;
            for (int x = 0; x < shownWidth; ++x) {
                const double* sum = &sums[static_cast<size_t>(x) * 3];
                const auto level = [&](int c) {
                    // Dividing by the covered area gives the mean, and adding 0.5 before the cast
                    // rounds it to the nearest level.
                    return std::clamp(static_cast<int>(sum[c] / area + 0.5), 0, 255);
                };
                out[x] = qRgb(level(0), level(1), level(2));
            }
        }
    });
}

// Converts one image pixel, and fails when it lies outside the image or when no analysis matches
// the image's present size. hsv is left untouched on failure.
bool CColourMatcherImageCtrl::HsvAt(int x, int y, Imath::V3f& hsv) const
{
    if (!m_rImage.GetPixels() || m_nAnalysedWidth != m_rImage.GetWidth() ||
        m_nAnalysedHeight != m_rImage.GetHeight() || x < 0 || y < 0 || x >= m_nAnalysedWidth ||
        y >= m_nAnalysedHeight)
        return false;
    const CCacheColour& pixel = m_rImage.GetPixels()[static_cast<size_t>(y) * m_nAnalysedWidth + x];
    hsv = RgbToHsv(pixel.r, pixel.g, pixel.b);
    return true;
}

// Undoes the view's scaling: at scale 0.5 the position (101, 50) is pixel (202, 100). The result
// can lie outside the image, so a press checks it with InsideImage() and a hover through HsvAt().
QPoint CColourMatcherImageCtrl::ImagePixel(int x, int y) const
{
    return QPoint(qRound(static_cast<float>(x) / m_fViewScale),
                  qRound(static_cast<float>(y) / m_fViewScale));
}

bool CColourMatcherImageCtrl::InsideImage(const QPoint& pixel) const
{
    return pixel.x() >= 0 && pixel.y() >= 0 && pixel.x() < m_rImage.GetWidth() &&
           pixel.y() < m_rImage.GetHeight();
}

void CColourMatcherImageCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_bShowImage || !m_rImage.GetPixels())
        return;
    const float scale = FitScale();
    // A view without room keeps the last scale: positions are divided by it.
    if (!(scale > 0.0f))
        return;
    // Stored while painting so that mouse positions are converted with the scale of the picture on
    // screen.
    m_fViewScale = scale;
    const QSize fitted = ShownSize(scale);
    // This is where a resize takes effect: resizeEvent() only asks for a repaint, and the picture
    // is rendered again when its size no longer fits.
    if (m_imgDisplay.size() != fitted)
        RenderDisplay(fitted);
    // Still different means that rendering failed, for instance because the image could not be
    // allocated; the view then stays black.
    if (m_imgDisplay.size() != fitted)
        return;
    painter.drawImage(0, 0, m_imgDisplay);

    if (!m_bButtonHeld || !m_bMoved)
        return;
    const QColor fill(255, 0, 0, 80);
    QPen outline(QColor(0, 0, 0, 158));
    outline.setStyle(Qt::DashDotLine);
    // The drag may run in any direction, so the corners are sorted to give QRect its top left and
    // bottom right.
    if (m_eSampleMode == SM_RECTANGLE) {
        const QRect area(QPoint(std::min(m_ptDragStart.x(), m_ptCurrent.x()),
                                std::min(m_ptDragStart.y(), m_ptCurrent.y())),
                         QPoint(std::max(m_ptDragStart.x(), m_ptCurrent.x()),
                                std::max(m_ptDragStart.y(), m_ptCurrent.y())));
        painter.fillRect(area, fill);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area);
    } else if (m_eSampleMode == SM_LASSO && m_nLassoPointCount >= 1) {
        painter.fillPath(m_cLassoPath, fill);
        painter.strokePath(m_cLassoPath, outline);
    }
}

void CColourMatcherImageCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

void CColourMatcherImageCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    const QPoint pixel = ImagePixel(point.x(), point.y());
    if (!InsideImage(pixel))
        return;
    // Point mode samples at once and never sets m_bButtonHeld, so its release does nothing. The
    // other two modes start a drag here.
    switch (m_eSampleMode) {
    case SM_POINT:
        PickPoint(pixel.x(), pixel.y());
        break;
    case SM_LASSO:
        // The old outline is dropped before the first point is added, as NewDragPoint() appends
        // after m_nLassoPointCount points.
        m_nLassoPointCount = 0;
        m_cLassoPath = QPainterPath();
        NewDragPoint(point.x(), point.y());
        m_bButtonHeld = true;
        break;
    case SM_RECTANGLE:
        // All three start equal, so a release without movement is recognised as an empty rectangle
        // and samples nothing.
        m_ptDragStart = m_ptPrevious = m_ptCurrent = point;
        m_bButtonHeld = true;
        break;
    }
}

void CColourMatcherImageCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    const int x = point.x();
    const int y = point.y();
    if (m_bButtonHeld) {
        // Past the right or bottom edge of the picture the drag keeps its last point. Negative
        // positions leave the drag alone too, but still go on to the hover report.
        if (static_cast<float>(x) > static_cast<float>(m_rImage.GetWidth()) * m_fViewScale ||
            static_cast<float>(y) > static_cast<float>(m_rImage.GetHeight()) * m_fViewScale)
            return;
        if (x >= 0 && y >= 0) {
            if (m_eSampleMode == SM_LASSO)
                NewDragPoint(x, y);
            m_ptPrevious = m_ptCurrent;
            m_ptCurrent = point;
            m_bMoved = true;
            update();
        }
    }
    const QPoint pixel = ImagePixel(x, y);
    ReportHover(pixel.x(), pixel.y());
}

void CColourMatcherImageCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only a release that ends a press on the image samples: a press outside it started nothing.
    const bool held = m_bButtonHeld;
    // Cleared before sampling, so that the repaint asked for below no longer draws the selection.
    m_bButtonHeld = false;
    m_bMoved = false;
    if (!held)
        return;
    if (m_eSampleMode == SM_RECTANGLE) {
        if (m_ptCurrent != m_ptDragStart)
            CalcAverageColourRect();
        update();
    } else if (m_eSampleMode == SM_LASSO) {
        CalcAverageColourLasso();
        if (m_nLassoPointCount >= 2)
            update();
    }
}

// Reports the colour as the render mode shows it: the real value in RM_HSV, and a value of 1 in
// the modes that show normalised colours. A pixel that is blacked out by its mode is reported as
// invalid.
void CColourMatcherImageCtrl::ReportHover(int x, int y)
{
    Imath::V3f colour;
    if (!HsvAt(x, y, colour)) {
        m_rContainer.ColourOverInvalid();
        return;
    }
    const Imath::V3f flat(colour.x, colour.y, 1.0f);
    switch (m_eRenderMode) {
    case RM_HSV:
        m_rContainer.ColourOver(colour);
        break;
    case RM_HS:
        m_rContainer.ColourOver(IsBlack(colour) ? Imath::V3f(0.0f) : flat);
        break;
    case RM_DOMINANCE:
        if (PassesDominance(colour.z, m_fThreshold))
            m_rContainer.ColourOver(flat);
        else
            m_rContainer.ColourOverInvalid();
        break;
    case RM_COVERAGE:
        if (!IsBlack(colour) && PassesCoverage(colour))
            m_rContainer.ColourOver(flat);
        else
            m_rContainer.ColourOverInvalid();
        break;
    }
}

// Unlike hovering, a pick in RM_HSV also gets the value 1, so it chooses a hue and saturation
// rather than a brightness; black is picked as black. Pixels that fail their mode's test report
// nothing, and the earlier pick stands.
void CColourMatcherImageCtrl::PickPoint(int x, int y)
{
    Imath::V3f colour;
    if (!HsvAt(x, y, colour))
        return;
    const Imath::V3f flat(colour.x, colour.y, 1.0f);
    switch (m_eRenderMode) {
    case RM_HSV:
    case RM_HS:
        m_rContainer.ColourSelected(IsBlack(colour) ? Imath::V3f(0.0f) : flat);
        break;
    case RM_DOMINANCE:
        if (PassesDominance(colour.z, m_fThreshold))
            m_rContainer.ColourSelected(flat);
        break;
    case RM_COVERAGE:
        if (PassesCoverage(colour))
            m_rContainer.ColourSelected(flat);
        break;
    }
}

// Adds a point and closes the outline again. Slots 0 to count - 1 hold the points and slot count
// holds a copy of the first. The float arrays are in image pixels for sampling, while
// m_vecLassoPoints is in view positions for drawing.
void CColourMatcherImageCtrl::NewDragPoint(int x, int y)
{
    if (m_vecLassoPoints.size() < static_cast<size_t>(scLassoSlots) ||
        m_vecLassoX.size() < static_cast<size_t>(scLassoSlots) ||
        m_vecLassoY.size() < static_cast<size_t>(scLassoSlots))
        return;
    const size_t index = static_cast<size_t>(m_nLassoPointCount);
    const QPoint pixel = ImagePixel(x, y);
    m_vecLassoX[index] = static_cast<float>(pixel.x());
    m_vecLassoY[index] = static_cast<float>(pixel.y());
    m_vecLassoPoints[index] = QPoint(x, y);
    // Once full, the count stops: a further point is written to the last slot and overwritten at
    // once by the closing copy, so it is dropped without leaving the buffers.
    if (m_nLassoPointCount != scMaxLassoPoints)
        ++m_nLassoPointCount;
    const size_t closing = static_cast<size_t>(m_nLassoPointCount);
    m_vecLassoX[closing] = m_vecLassoX[0];
    m_vecLassoY[closing] = m_vecLassoY[0];
    m_vecLassoPoints[closing] = m_vecLassoPoints[0];
    m_cLassoPath = QPainterPath(m_vecLassoPoints[0]);
    for (size_t i = 1; i <= closing; ++i)
        m_cLassoPath.lineTo(m_vecLassoPoints[i]);
    if (m_nLassoPointCount > 1)
        update();
}

// Adds one pixel to the sum if its render mode shows it, and returns whether it did. The
// coordinates are not checked in every mode, so callers must keep them inside the image.
bool CColourMatcherImageCtrl::SamplePixel(int x, int y, CColourSum& sum) const
{
    const CCacheColour& pixel =
        m_rImage.GetPixels()[static_cast<size_t>(y) * m_rImage.GetWidth() + x];
    switch (m_eRenderMode) {
    case RM_HSV:
    case RM_HS:
        break;
    case RM_DOMINANCE:
        if (!PassesDominance(std::max({pixel.r, pixel.g, pixel.b}), m_fThreshold))
            return false;
        break;
    case RM_COVERAGE: {
        Imath::V3f hsv;
        if (!HsvAt(x, y, hsv) || !PassesCoverage(hsv))
            return false;
        const Imath::V3f rgb = HsvToRgb(hsv.x, hsv.y, hsv.z);
        sum.m_dRed += rgb.x;
        sum.m_dGreen += rgb.y;
        sum.m_dBlue += rgb.z;
        return true;
    }
    }
    sum.m_dRed += pixel.r;
    sum.m_dGreen += pixel.g;
    sum.m_dBlue += pixel.b;
    return true;
}

// The sum needs no division by the pixel count, because hue and saturation depend only on the
// ratio of the channels: (2, 1, 1) and (1, 0.5, 0.5) give the same pair. An empty or black
// selection has the value 0 and is not reported.
void CColourMatcherImageCtrl::ReportSum(const CColourSum& sum)
{
    const Imath::V3f hsv = RgbToHsv(static_cast<float>(sum.m_dRed),
                                    static_cast<float>(sum.m_dGreen),
                                    static_cast<float>(sum.m_dBlue));
    if (hsv.z == 0.0f)
        return;
    m_rContainer.ColourSelected(Imath::V3f(hsv.x, hsv.y, 1.0f));
}

// Samples the pixels between the drag's two corners, leaving out the right column and bottom row.
// At scale 0.5 a drag from (10, 20) to (30, 10) covers columns 20 to 59 and rows 20 to 39. A drag
// without width or height covers nothing.
void CColourMatcherImageCtrl::CalcAverageColourRect()
{
    const float width = static_cast<float>(m_rImage.GetWidth());
    const float height = static_cast<float>(m_rImage.GetHeight());
    const float scale = m_fViewScale;
    const float startX = static_cast<float>(m_ptDragStart.x()) / scale;
    const float startY = static_cast<float>(m_ptDragStart.y()) / scale;
    const float endX = static_cast<float>(m_ptCurrent.x()) / scale;
    const float endY = static_cast<float>(m_ptCurrent.y()) / scale;
    // A corner outside the image ends the selection without a pick; this also keeps the unchecked
    // reads in SamplePixel() within bounds.
    if (!m_rImage.GetPixels() || startX >= width || endX >= width || startY >= height ||
        endY >= height || startX < 0.0f || startY < 0.0f || endX < 0.0f || endY < 0.0f) {
        update();
        return;
    }
    const int left = static_cast<int>(std::min(startX, endX));
    const int right = static_cast<int>(std::max(startX, endX));
    const int top = static_cast<int>(std::min(startY, endY));
    const int bottom = static_cast<int>(std::max(startY, endY));
    CColourSum sum;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            SamplePixel(x, y, sum);
    }
    ReportSum(sum);
}

void CColourMatcherImageCtrl::CalcAverageColourLasso()
{
    if (!m_rImage.GetPixels() || m_nLassoPointCount < 1)
        return;
    // Includes the closing copy of the first point, so the outline is complete.
    const int vertices = m_nLassoPointCount + 1;
    float minX = 1000000.0f, minY = 1000000.0f, maxX = 0.0f, maxY = 0.0f;
    for (int i = 0; i < vertices; ++i) {
        minX = std::min(minX, m_vecLassoX[static_cast<size_t>(i)]);
        maxX = std::max(maxX, m_vecLassoX[static_cast<size_t>(i)]);
        minY = std::min(minY, m_vecLassoY[static_cast<size_t>(i)]);
        maxY = std::max(maxY, m_vecLassoY[static_cast<size_t>(i)]);
    }
    const float width = static_cast<float>(m_rImage.GetWidth());
    const float height = static_cast<float>(m_rImage.GetHeight());
    // Lasso points are not checked against the image when they are added. Clamping the box to the
    // image, with its upper ends excluded in the loops, keeps SamplePixel() on existing pixels.
    minX = std::clamp(minX, 0.0f, width);
    maxX = std::clamp(maxX, 0.0f, width);
    minY = std::clamp(minY, 0.0f, height);
    maxY = std::clamp(maxY, 0.0f, height);
    CColourSum sum;
    for (int y = static_cast<int>(minY); y < static_cast<int>(maxY); ++y) {
        for (int x = static_cast<int>(minX); x < static_cast<int>(maxX); ++x) {
            // The box only narrows the search, and this test decides for each pixel. The outline
            // and x, y are both in image pixels, so no scaling is needed here.
            if (pnpoly(vertices, m_vecLassoX.data(), m_vecLassoY.data(), static_cast<float>(x),
                       static_cast<float>(y)))
                SamplePixel(x, y, sum);
        }
    }
    ReportSum(sum);
}
