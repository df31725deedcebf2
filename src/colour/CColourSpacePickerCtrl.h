#pragma once

#include "colour/eGamutView.h"

#include <Imath/ImathVec.h>

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

class CButtonsClose;
class CButtonsOK;
class CGamutZoomStrip;
class CHSVUsage;
class ICurrentNodeColourChange;
class IColourCache;

// The colour picker's working surface: a hue/saturation gamut, a value strip, a 7 x 7 grid of
// neighbouring colours around a centre colour with a zoom of 1 to 16, twenty saved colours and a
// read-out of hue, saturation and value. Colours are HSV, each 0..1. It reads the colour of the
// source it is pointed at and hands picks back to it, packed 0xFFRRGGBB; a drag on the gamut or
// the value strip reaches the source once, at the release.
class CColourSpacePickerCtrl : public QWidget
{
    Q_OBJECT

public:
    enum eDlgButtons
    {
        DB_NONE = 0,
        DB_OK = 1,
        DB_CLOSE = 2
    };

    enum eColourDragSource
    {
        DS_NONE = 0,
        DS_GAMUT = 1,
        DS_VALUE = 2
    };

    static constexpr int scGridSize = 7;
    static constexpr int scSavedColours = 20;

    CColourSpacePickerCtrl(QWidget* parent, const QPoint& position, IColourCache& cache,
                           eDlgButtons buttons);
    ~CColourSpacePickerCtrl() override;

    bool Startup();

    void RefreshFromSource(ICurrentNodeColourChange& source);
    void RefreshFromSource();

    // Colours from a matcher: they become the current and centre colour and reach the source,
    // as a live value (UpdateColour) or a completed pick (ColourSelected).
    void UpdateColour(const Imath::V3f& hsv);
    void UpdateColour(const unsigned long& colour);
    void ColourSelected(const Imath::V3f& hsv);
    void ColourSelected(const unsigned long& colour);

    void LimitGamut(const CHSVUsage& usage, eGamutView view, float threshold);
    void UpdateGamut(float threshold);
    void ResetGamutLimit();
    // Both grid steps become degrees / 360.
    void UpdateQuantisation(float degrees);

    // Geometry shared by painting and the mouse; points are widget pixels.
    bool GetHSVValue(int x, int y, Imath::V3f& hsv, eColourDragSource* source) const;
    bool GetEdgeHSVValue(int x, int y, Imath::V3f& hsv) const;
    static void GetGamutPosFromHSV(int& x, int& y, const Imath::V3f& hsv);
    // The grid cell under the point as offsets -3..3 from the centre; false on no cell.
    static bool GetQuantisedIndex(int x, int y, int& column, int& row);
    // The saved-colour slot under the point, -1 on none.
    static void GetSavedColourIndex(int x, int y, int& slot);
    // Grid cells by offsets, each -3..3; offsets outside are limited to the grid.
    Imath::V3f GetQuantisationValue(int column, int row) const;
    void SetQuantisationValue(int column, int row, const Imath::V3f& hsv);

    const Imath::V3f& GetCurrentColour() const { return m_vCurrent; }
    const Imath::V3f& GetCentreColour() const { return m_vCentre; }
    const Imath::V3f& GetHoverColour() const { return m_vHover; }
    bool IsHoverValid() const { return m_bHoverValid; }
    QPoint GetSelectedCell() const { return QPoint(m_nSelectedColumn, m_nSelectedRow); }
    float GetGridStep() const { return m_fHueStep; }
    eGamutView GetGamutView() const { return m_eGamutView; }
    float GetGamutThreshold() const { return m_fThreshold; }
    ICurrentNodeColourChange* GetSource() const { return m_pSource; }
    CGamutZoomStrip* GetZoomStrip() const { return m_pZoomStrip; }
    CButtonsOK* GetOkButton() const { return m_pOk; }
    CButtonsClose* GetCloseButton() const { return m_pClose; }
    // The three read-out texts as painted.
    QString ReadoutText(int component) const;

    // The pictures as they are cached (null when dropped); built on demand by painting.
    const QPixmap& GetHsGamutPicture() const { return m_pixHsGamut; }
    const QPixmap& GetVGamutPicture() const { return m_pixVGamut; }
    // Builds the two pictures now, as a paint would.
    void CreateHsGamut();
    void CreateVGamut();

signals:
    void itemDialogClosed();

public slots:
    void slotZoom1();
    void slotZoom2();
    void slotZoom4();
    void slotZoom8();
    void slotZoom16();
    void slotOkButtonPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetZoom(int factor, unsigned level);
    void UpdateParentForColourChange(bool final);
    void TakeColour(const Imath::V3f& hsv, bool final);
    // The colour under the drag position, during a gamut drag.
    bool DraggedColour(Imath::V3f& hsv) const;
    // The drag position follows the point: only x with Shift, only y with Control, else both.
    void FollowPointer(const QPoint& point);
    // Whether a bin of the gamut shows, and the value it shows at.
    bool GamutBinShown(float hue, float saturation, float& value) const;
    // The grid's colours around its base colour, stored in the grid array.
    void ComputeGrid();
    void InitialiseArrowPoints(int x, int y);

    void InvalidateForNewColour();
    void InvalidateVPanel();
    void InvalidateHSVCursor();
    void InvalidateHSVTextRegion();
    void InvalidateQuantisedColours();
    void InvalidateDraggedColourRegion(const QPoint& from, const QPoint& to);
    void UpdateSelectedToCenter();

    void PaintZoomArea(QPainter& painter);
    void PaintCursor(QPainter& painter);
    void PaintValueBand(QPainter& painter);
    void PaintGrid(QPainter& painter);
    void PaintSavedColours(QPainter& painter);
    void PaintReadout(QPainter& painter);

    ICurrentNodeColourChange* m_pSource;
    QPixmap m_pixHsGamut;
    QPixmap m_pixVGamut;
    QPixmap m_pixBackBuffer;
    CGamutZoomStrip* m_pZoomStrip;
    CButtonsOK* m_pOk;
    CButtonsClose* m_pClose;
    eDlgButtons m_eButtons;
    Imath::V3f m_vCurrent;
    Imath::V3f m_vCentre;
    Imath::V3f m_vDragged;
    Imath::V3f m_vHover;
    bool m_bHoverValid;
    int m_nSelectedColumn;
    int m_nSelectedRow;
    float m_fLargestCoverage;
    float m_fThreshold;
    std::vector<float> m_vecCoverage;
    std::vector<float> m_vecBrightest;
    eGamutView m_eGamutView;
    bool m_bGamutDrag;
    QPoint m_ptDrag;
    float m_fHueStep;
    float m_fSatStep;
    bool m_bShift;
    bool m_bControl;
    std::array<QPoint, 12> m_aArrowPoints;
    std::array<Imath::V3f, scGridSize * scGridSize> m_aGrid;
    IColourCache& m_rCache;
    bool m_bGridColourDrag;
    eColourDragSource m_eDragSource;
    bool m_bPressed;
};
