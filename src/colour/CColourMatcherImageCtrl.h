#pragma once

#include "colour/CHSVUsage.h"

#include <Imath/ImathVec.h>

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QWidget>

#include <vector>

class CHdrImageSource;
class IColourMatcherImageContainer;

// The image view of the image colour matcher: shows the image in one of four display modes,
// reports the colour under the pointer, and picks a colour from a point, a rectangle or a lasso.
// Every new image is analysed into a hue/saturation usage record. Beside the image it keeps only
// that record and the display image at the size it is shown: the HSV of a pixel is worked out
// from the image when it is needed.
class CColourMatcherImageCtrl : public QWidget
{
    Q_OBJECT

public:
    enum eSampleMode
    {
        SM_POINT = 0,
        SM_RECTANGLE = 1,
        SM_LASSO = 2
    };

    enum eRenderMode
    {
        // The image with an exposure.
        RM_HSV = 0,
        // Colours only, at constant brightness.
        RM_HS = 1,
        // Usage by brightness (dominance).
        RM_DOMINANCE = 2,
        // Usage by projected area (coverage).
        RM_COVERAGE = 3
    };

    // A lasso keeps at most this many points; the arrays hold one more for the closing vertex.
    static constexpr int scMaxLassoPoints = 1023;

    // The rectangle is not used: the dialog's layout places the view.
    CColourMatcherImageCtrl(QWidget* parent, const QRect& rect,
                            IColourMatcherImageContainer& container, const CHdrImageSource& image);
    ~CColourMatcherImageCtrl() override;

    bool Startup();
    // Sets the exposure or threshold, analyses the image and renders it.
    bool Initialise(float threshold);
    void UpdateExposure(float threshold);
    void ChangeRenderMode(eRenderMode mode);
    void ChangeSampleMode(eSampleMode mode);
    const CHSVUsage& GetHSVUsage() const;
    // Frees what the analysis and the rendering built from the image (the display image and the
    // usage record); modes, threshold and lasso stay. The next Initialise rebuilds them.
    void ReleaseImageData();
    // Whether the analysis of an image is held.
    bool HasAnalysis() const { return m_nAnalysedWidth > 0; }

    eRenderMode GetRenderMode() const { return m_eRenderMode; }
    eSampleMode GetSampleMode() const { return m_eSampleMode; }
    float GetViewScale() const { return m_fViewScale; }
    int GetLassoPointCount() const { return m_nLassoPointCount; }
    // The rendered image at the size it is shown: the image's own size when it fits the view,
    // else fitted into it, each pixel the mean of the rendered pixels of the image it covers.
    const QImage& GetDisplayImage() const { return m_imgDisplay; }

    // Even-odd point-in-polygon test over count vertices.
    static bool pnpoly(int count, const float* xs, const float* ys, float x, float y);
    // Whether a pixel whose largest channel is value passes the dominance test of the threshold.
    static bool PassesDominance(float value, float threshold);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sums of red, green and blue over the chosen pixels.
    struct CColourSum
    {
        double m_dRed = 0.0;
        double m_dGreen = 0.0;
        double m_dBlue = 0.0;
    };

    void ProcessHsvData();
    void RefreshControlImage();
    // The scale the image is shown at in the view (never above 1); 0 when the view has no room.
    float FitScale() const;
    // The image's size shown at a scale.
    QSize ShownSize(float scale) const;
    // Renders the display image at the given size.
    void RenderDisplay(const QSize& size);
    // The HSV triple of a pixel inside an analysed image; false outside it or when the analysis
    // does not match the image.
    bool HsvAt(int x, int y, Imath::V3f& hsv) const;
    bool PassesCoverage(const Imath::V3f& hsv) const;
    // Whether the pixel counts towards an average in the current display mode; its colour.
    bool SamplePixel(int x, int y, CColourSum& sum) const;
    void ReportSum(const CColourSum& sum);
    void ReportHover(int x, int y);
    void PickPoint(int x, int y);
    void NewDragPoint(int x, int y);
    void CalcAverageColourRect();
    void CalcAverageColourLasso();
    // The image pixel under a view point.
    QPoint ImagePixel(int x, int y) const;
    bool InsideImage(const QPoint& pixel) const;

    const CHdrImageSource& m_rImage;
    // The size of the image the usage record was made from; 0 without one.
    int m_nAnalysedWidth;
    int m_nAnalysedHeight;
    // Set by a refresh, cleared when the image's data are released: a view that had no room
    // then renders the display image when it gets some.
    bool m_bShowImage;
    QImage m_imgDisplay;
    eSampleMode m_eSampleMode;
    float m_fViewScale;
    IColourMatcherImageContainer& m_rContainer;
    bool m_bButtonHeld;
    bool m_bMoved;
    QPoint m_ptDragStart;
    QPoint m_ptCurrent;
    QPoint m_ptPrevious;
    eRenderMode m_eRenderMode;
    float m_fThreshold;
    std::vector<float> m_vecLassoX;
    std::vector<float> m_vecLassoY;
    std::vector<QPoint> m_vecLassoPoints;
    QPainterPath m_cLassoPath;
    int m_nLassoPointCount;
    CHSVUsage m_cUsage;
};
