// The canvas's mouse, pick menu and preset drops.
#include "views/CHdrCanvas.h"

#include "interfaces/ICanvasHandler.h"
#include "interfaces/IPresetHandler.h"
#include "interfaces/IProjectNodeAccessor.h"
#include "kit/CZarimMenu.h"
#include "kit/IGlobalData.h"
#include "kit/INodeHighlight.h"
#include "kit/ePropChangeOriginator.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CUndoEntry.h"
#include "scene/project/CLightNodeLocker.h"
#include "views/IPixelProbe.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <vector>

void CHdrCanvas::enterEvent(QEvent* event)
{
    // The cursor is chosen from the tool mode in force as the pointer enters.
    m_CursorControl.Start(m_eMode);
    QWidget::enterEvent(event);
}

void CHdrCanvas::leaveEvent(QEvent* event)
{
    m_CursorControl.Finish();
    QWidget::leaveEvent(event);
}

// Ctrl gestures come first and work in every tool mode; after them a left press follows the mode
// and a right press picks lights. Presses outside the display area are dropped.
void CHdrCanvas::mousePressEvent(QMouseEvent* event)
{
    // A press while a drag is under way would open a second gesture (and undo step) inside it.
    if (m_eGesture != CG_None)
        return;
    const CCanvasGeometry geometry = Geometry();
    const QPointF press = geometry.WidgetToDisplay(event->localPos(), true);
    if (!geometry.IsInsideDisplay(press))
        return;
    const QPoint widgetPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
    // This is an exact match: Ctrl with Shift, for instance, falls through to the mode's own
    // handling.
    if (event->modifiers() == Qt::ControlModifier) {
        if (!geometry.IsInsideDisplayOpen(press))
            return;
        switch (event->button()) {
        case Qt::RightButton: return StartGesture(CG_Zoom, press, event);
        case Qt::MiddleButton: return StartGesture(CG_Pan, press, event);
        case Qt::LeftButton: return StartGesture(CG_RectZoom, press, event);
        default: return;
        }
    }
    if (event->button() == Qt::LeftButton) {
        switch (m_eMode) {
        case COMDefault:
        case COMMove:
            if (!m_pCurrentNode)
                return;
            // A locked light does not move, so its drag opens no undo step.
            m_pDragNode = m_pCurrentNode;
            // The flag also serves as permission to move: MoveCurrentNodeTo does nothing without
            // it, so a light unlocked in mid-drag stays put until the next press.
            m_bUndoOpen = !m_pCurrentNode->m_bLocked;
            // The undo step must open before StartGesture, which already moves the light to the
            // press point.
            if (m_bUndoOpen)
                m_rCanvasHandler.CanvasInitialiseUndo(UT_NODE_CHANGE);
            return StartGesture(CG_MoveLight, press, event);
        // The display point finds the lights, and the widget point places the menu.
        case COMSelect: return SelectNodeAtPosition(press, widgetPoint);
        case COMPan:
        case COMZoom:
        case COMRectZoom:
            if (!geometry.IsInsideDisplayOpen(press))
                return;
            return StartGesture(m_eMode == COMPan ? CG_Pan : m_eMode == COMZoom ? CG_Zoom
                                                                                : CG_RectZoom,
                                press, event);
        }
        return;
    }
    if (event->button() == Qt::RightButton)
        SelectNodeAtPosition(press, widgetPoint);
}

// Begins a drag and at once handles the press as its first move, so a light jumps to the pointer
// without waiting for motion. The gesture must be set before that call, since mouseMoveEvent stops
// early on CG_None. Both points start equal, which makes a click without motion a drag of no
// length.
void CHdrCanvas::StartGesture(eCanvasGesture gesture, const QPointF& press, QMouseEvent* event)
{
    m_eGesture = gesture;
    m_ptPress = press;
    m_ptCurrent = press;
    m_rGlobalData.SetDraggingNodeOnCanvas(true);
    mouseMoveEvent(event);
}

// The selection can change during a drag, so the current light is compared with the one taken at
// the press. m_pDragNode is only compared here, not dereferenced.
void CHdrCanvas::MoveCurrentNodeTo(const CCanvasMapPosition& position, int originator)
{
    // Only the light the press took, while it is still current and unlocked.
    if (!m_bUndoOpen || !m_pCurrentNode || m_pCurrentNode != m_pDragNode
        || m_pCurrentNode->m_bLocked)
        return;
    // Longitude comes first here, whereas CreateNodeFromPreset takes latitude first.
    m_pCurrentNode->UpdatePosition(position.m_fLongitude, position.m_fLatitude);
    m_rCanvasHandler.CanvasPropertyChanged(static_cast<ePropChangeOriginator>(originator), false);
}

// Serves both hovering and dragging. The probe is fed before the gesture test so that the readout
// follows the pointer with no button held.
void CHdrCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const CCanvasGeometry geometry = Geometry();
    const QPointF point = geometry.WidgetToDisplay(event->localPos(), false);
    const CCanvasMapPosition position = geometry.PointerToMap(point);
    Imath::Color4<float> colour;
    // Where the map yields no colour, the probe is not called.
    if (m_CanvasData.GetValueAtNormalisedPos(position.m_fU, position.m_fV, colour))
        m_rPixelProbe.OverColour(colour, 0x10000F);
    if (m_eGesture == CG_None)
        return;
    // A light moves as the pointer does. The other gestures only record their end point here, and
    // mouseReleaseEvent works out the new window from it.
    if (m_eGesture == CG_MoveLight)
        MoveCurrentNodeTo(position, PCO_NODE_EDIT);
    else
        m_ptCurrent = point;
    update();
}

// Ends the drag, applies its result and renders what changed. A release with no drag under way, as
// after a pick, does nothing.
void CHdrCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_eGesture == CG_None)
        return;
    m_rGlobalData.SetDraggingNodeOnCanvas(false);
    const CCanvasGeometry geometry = Geometry();
    bool rerenderAll = false;
    bool canvasOnly = false;
    if (m_eGesture == CG_MoveLight) {
        // The final move comes before the undo step closes, so the resting position belongs to it.
        // It also needs the drag state that is cleared further down. The different originator lets
        // the handler tell a release from a move in progress.
        MoveCurrentNodeTo(geometry.PointerToMap(geometry.WidgetToDisplay(event->localPos(), false)),
                          PCO_CANVAS_RELEASE);
        if (m_bUndoOpen)
            m_rCanvasHandler.CanvasFinaliseUndo(UT_NODE_CHANGE);
    } else {
        CCanvasZoomWindow window = GetZoomWindow();
        // Pan and zoom always count as a change; a rectangle zoom reports for itself whether it
        // gave a new window.
        bool changed = true;
        if (m_eGesture == CG_Pan)
            window = geometry.Pan(m_ptPress, m_ptCurrent);
        else if (m_eGesture == CG_Zoom)
            window = geometry.Zoom(m_ptPress, m_ptCurrent);
        else
            changed = geometry.RectangleZoom(m_ptPress, m_ptCurrent, window);
        // The map keeps its height and only the canvas data is addressed, so the zoom does not
        // touch the renderer and host maps.
        if (changed)
            RequestCanvasGeometryChange(static_cast<unsigned>(m_nCanvasHeight), window.m_fU0,
                                        window.m_fV0, window.m_fScale, m_CanvasData, false);
        // The flags passed on are (false, false) after moving a light, (true, true) after a pan or
        // zoom, and (false, true) after a rectangle that gave no new window.
        rerenderAll = changed;
        canvasOnly = true;
    }
    // Clearing the gesture lets the next press through, and clearing the node keeps no pointer to
    // a light beyond its drag.
    m_eGesture = CG_None;
    m_bUndoOpen = false;
    m_pDragNode = nullptr;
    if (m_bUpdatesEnabled)
        PerformMultiSliceRender(rerenderAll, canvasOnly, false);
    update();
}

// Finds the lights under a point: none does nothing, one is selected directly, and several are
// offered in a menu that highlights each light as it is hovered.
void CHdrCanvas::SelectNodeAtPosition(const QPointF& displayPoint, const QPoint& widgetPoint)
{
    std::vector<CLightNodeBase*> nodes;
    QPointer<CZarimMenu> menu = new CZarimMenu("Lights", this);
    {
        // The lock covers the search and the copying of names and ids into the menu. It ends with
        // this block, so it is not held while the menu waits for the user.
        CLightNodeLocker locker(m_rProject);
        // The point is cut to a whole pixel and then normalised: on a map 1024 wide, x = 256.7
        // becomes 256 and u = 0.25.
        const float u = static_cast<float>(static_cast<int>(displayPoint.x()))
                      / static_cast<float>(m_nCanvasWidth);
        const float v = static_cast<float>(static_cast<int>(displayPoint.y()))
                      / static_cast<float>(m_nCanvasHeight);
        locker.GetNodesUnderUVPos(u, v, m_CanvasData, nodes);
        if (nodes.size() > 1) {
            // Walking backwards puts the last light found at the top of the menu.
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
                QAction* action = menu->addAction(QString::fromWCharArray((*it)->GetName()));
                action->setToolTip(QStringLiteral("Select highlighted light node"));
                // The id is stored instead of the pointer because the light may go while the menu
                // is open.
                action->setData(static_cast<int>((*it)->m_nNodeId));
            }
        }
    }
    if (nodes.empty()) {
        // The menu was made before the count was known; left undeleted, it would stay as a child
        // of the canvas.
        delete menu;
        return;
    }
    if (nodes.size() == 1) {
        const int id = static_cast<int>(nodes.front()->m_nNodeId);
        delete menu;
        m_rCanvasHandler.CanvasLightNodeSelected(id);
        return;
    }
    connect(menu, &QMenu::hovered, this, &CHdrCanvas::slotMenuItemSelected);
    connect(menu, &QMenu::aboutToHide, this, &CHdrCanvas::slotMenuAboutToHide);
    // The menu runs its own event loop: the canvas may be gone when it returns.
    QPointer<CHdrCanvas> self(this);
    QAction* chosen = menu->exec(mapToGlobal(widgetPoint));
    bool hasChoice = false;
    int id = 0;
    // The action belongs to the menu, so its data is read only if the menu survived, and before
    // the menu is deleted.
    if (chosen && menu) {
        hasChoice = true;
        id = chosen->data().toInt();
    }
    // If the canvas went and took its child menu along, the QPointer is null and this does
    // nothing.
    delete menu;
    // The handler is reached through a member, so the canvas itself must still exist.
    if (self && hasChoice)
        m_rCanvasHandler.CanvasLightNodeSelected(id);
}

// Runs on hover, not on the final pick: it looks the light up again by id and highlights it, or
// does nothing if no light is found.
void CHdrCanvas::slotMenuItemSelected(QAction* action)
{
    if (!action)
        return;
    CLightNodeBase* node = m_rNodeAccessor.GetNode(action->data().toInt());
    if (node)
        m_rNodeHighlight.HighlightSingleNode(node);
}

// The menu hides after a pick and after a dismissal alike, so the highlight ends both ways.
void CHdrCanvas::slotMenuAboutToHide()
{
    m_rNodeHighlight.StopAllHighlighting();
}

void CHdrCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here brings no drop event from Qt.
    if (!IsValidDragData(event->mimeData()))
        return;
    event->setDropAction(event->proposedAction());
    event->accept();
}

void CHdrCanvas::dropEvent(QDropEvent* event)
{
    QString preset;
    if (!GetDraggedPresetDetails(event->mimeData(), preset))
        return;
    // Reporting a copy tells the drag's source that its preset was not moved away.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const CCanvasGeometry geometry = Geometry();
    const CCanvasMapPosition position =
        geometry.PointerToMap(geometry.WidgetToDisplay(event->posF(), true));
    // Preset keys are file names: UTF-8, as the presets panel wrote them.
    m_rPresetHandler.CreateNodeFromPreset(preset.toUtf8().toStdString(), position.m_fLatitude,
                                          position.m_fLongitude);
}
