/*
 * Sets up the canvas widget and its three maps, answers geometry questions and turns widget
 * resizes into requests for a new map size. The geometry methods share no stored result: each
 * builds a fresh CCanvasGeometry from m_rcSize and the zoom window held in m_CanvasData. A resize
 * runs in two stages. resizeEvent records the widget's size at once and restarts a timer, and
 * slotResizeTimer later derives the map size and passes it to the render manager.
 */
#include "views/CHdrCanvas.h"

#include "scene/lightnode/IRenderManager.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CHdrCanvasResources.h"

#include <QImage>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>

namespace {

CZarimCursorControl<CHdrCanvas::eCanvasOperationalMode> MakeCursorControl(QWidget* canvas)
{
    // The cursor table names images under ":res/", so the artwork has to be registered before the
    // control is built. Calling this from the member initialiser gets that done ahead of the
    // constructor's body. The count of 6 must stay equal to the size of sm_cCursors.
    RegisterHdrCanvasResources();
    return CZarimCursorControl<CHdrCanvas::eCanvasOperationalMode>(canvas, CHdrCanvas::sm_cCursors,
                                                                   6);
}

} // namespace

// COMDefault and COMMove share one image because a left press treats the two modes alike.
const CZarimCursor<CHdrCanvas::eCanvasOperationalMode> CHdrCanvas::sm_cCursors[6] = {
    {":res/Cursors/COMMove.png", COMDefault, 16, 16},
    {":res/Cursors/COMMove.png", COMMove, 16, 16},
    {":res/Cursors/COMSelect.png", COMSelect, 12, 10},
    {":res/Cursors/COMPan.png", COMPan, 16, 16},
    {":res/Cursors/COMZoom.png", COMZoom, 16, 16},
    {":res/Cursors/COMRectZoom.png", COMRectZoom, 9, 9},
};

// The map is twice as wide as it is high, and the height is raised to at least 1: 512 gives 1024
// by 512, while 0 or less gives 2 by 1. m_nCanvasHeight must stay declared before the three data
// members, whose initialisers read it.
CHdrCanvas::CHdrCanvas(QWidget* parent, int height, RUZOrAvaruziVazoridu& project,
                       IGlobalData& globalData, ICanvasHandler& canvasHandler,
                       INodeHighlight& nodeHighlight, IProjectNodeAccessor& nodeAccessor,
                       IRenderManager& renderManager, IPresetHandler& presetHandler,
                       IPixelProbe& pixelProbe)
    : QWidget(parent)
    , CZarimPresetDropTarget(QStringList{QStringLiteral("lightnode")})
    , m_rcSize(0, 0, 2 * std::max(height, 1), std::max(height, 1))
    , m_nCanvasWidth(2 * std::max(height, 1))
    , m_nCanvasHeight(std::max(height, 1))
    , m_CursorControl(MakeCursorControl(this))
    , m_CanvasData(false, static_cast<unsigned>(m_nCanvasHeight), false, &project, true)
    , m_GlowvexData(false, static_cast<unsigned>(m_nCanvasHeight), true, &project, false)
    , m_HostData(false, static_cast<unsigned>(m_nCanvasHeight), true, &project, false)
    , m_rProject(project)
    , m_rGlobalData(globalData)
    , m_rCanvasHandler(canvasHandler)
    , m_rNodeHighlight(nodeHighlight)
    , m_rNodeAccessor(nodeAccessor)
    , m_rRenderManager(renderManager)
    , m_rPresetHandler(presetHandler)
    , m_rPixelProbe(pixelProbe)
{
    m_CanvasData.SetName("Canvas Data");
    m_GlowvexData.SetName("Glowvex Data");
    m_HostData.SetName("Host Data");
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt reports moves only while a button is held, and the pixel probe would
    // stay still on a plain hover.
    setMouseTracking(true);
    setAcceptDrops(true);
    setMinimumSize(200, 100);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Zero offsets and a scale of 1 start the canvas with no pan or zoom.
    RequestCanvasGeometryChange(static_cast<unsigned>(m_GlowvexData.GetHeight()), 0.0f, 0.0f, 1.0f,
                                m_CanvasData, false);
    InitialiseOffscreenMemory();
}

CHdrCanvas::~CHdrCanvas()
{
    // Neither object is a QObject, so no parent frees them; the resize timer is a child and goes
    // with the widget.
    delete m_pOffscreen;
    delete m_pDisplayImage;
}

// The result is a snapshot: fetch it again after a resize or a change of zoom.
CCanvasGeometry CHdrCanvas::Geometry() const
{
    return CCanvasGeometry(m_rcSize.width(), m_rcSize.height(), GetZoomWindow());
}

CCanvasZoomWindow CHdrCanvas::GetZoomWindow() const
{
    CCanvasZoomWindow window;
    window.m_fU0 = m_CanvasData.GetHorizontalOffset();
    window.m_fV0 = m_CanvasData.GetVerticalOffset();
    window.m_fScale = m_CanvasData.GetScale();
    return window;
}

void CHdrCanvas::CalculateDisplaySize(float& width, float& height) const
{
    Geometry().CalculateDisplaySize(width, height);
}

void CHdrCanvas::CalculateDisplaySize(int& width, int& height) const
{
    Geometry().CalculateDisplaySize(width, height);
}

void CHdrCanvas::ClampToCanvas(QPointF& point) const
{
    Geometry().ClampToCanvas(point);
}

void CHdrCanvas::CalcDisplaySpacePos(float x, float y, float& u, float& v)
{
    Geometry().CalcDisplaySpacePos(x, y, u, v);
}

void CHdrCanvas::CalcLatLong(float x, float y, float& latitude, float& longitude)
{
    Geometry().CalcLatLong(x, y, latitude, longitude);
}

void CHdrCanvas::GetAnglesPerPixel(float& across, float& down) const
{
    // Only the map's size goes in, so the angles take no account of the zoom window.
    CCanvasGeometry::GetAnglesPerPixel(m_nCanvasWidth, m_nCanvasHeight, across, down);
}

void CHdrCanvas::GetCanvasRectangleMetrics(const QPointF& start, const QPointF& end,
                                           QPointF& topLeft, float& size) const
{
    Geometry().GetCanvasRectangleMetrics(start, end, topLeft, size);
}

void CHdrCanvas::resizeEvent(QResizeEvent* event)
{
    // QRect's right edge is left + width - 1, so a width of 800 from 0 sets 799. The same holds
    // for the bottom.
    m_rcSize.setRight(m_rcSize.left() + event->size().width() - 1);
    m_rcSize.setBottom(m_rcSize.top() + event->size().height() - 1);
    if (!m_pResizeTimer) {
        m_pResizeTimer = new QTimer(this);
        m_pResizeTimer->setSingleShot(true);
        m_pResizeTimer->setInterval(500);
        connect(m_pResizeTimer, &QTimer::timeout, this, &CHdrCanvas::slotResizeTimer);
    }
    // Starting a running timer begins its 500 ms again, so a drag of the window's edge leads to
    // one request after it settles.
    m_pResizeTimer->start();
    QWidget::resizeEvent(event);
}

void CHdrCanvas::slotResizeTimer()
{
    const int height = Geometry().PainterHeight();
    // With no usable height the previous map size stays in force.
    if (height < 1)
        return;
    m_nCanvasHeight = height;
    m_nCanvasWidth = 2 * height;
    const CCanvasZoomWindow window = GetZoomWindow();
    // The present window is handed back unchanged so that a resize keeps the user's pan and zoom.
    m_CanvasData.UpdateZoomWindow(window.m_fU0, window.m_fV0, window.m_fScale, false);
    // Asked even at the target's present height: a resize queued before this one may still
    // change it, and the newest request must be the one that lands.
    m_rRenderManager.RequestCanvasResize(*this, static_cast<unsigned>(m_nCanvasHeight), false,
                                         m_CanvasData);
}
