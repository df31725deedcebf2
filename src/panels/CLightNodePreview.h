#pragma once

#include "kit/CZarimCursorControl.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/eChannels.h"

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>
#include <string>

class CLightNodeBase;
class ICanvasHandler;
class IGlobalData;
class IRenderManager;

// The current light node rendered on its own through the display colour pipeline, centred on a
// dark ground. For a light whose centre offset can move, a red dot shows the offset and a left
// drag moves it, one undo step per drag.
class CLightNodePreview : public QWidget, public IRenderRequester
{
    Q_OBJECT

public:
    // The tag in the high byte of a preview job's id; the low 24 bits hold the node id.
    static constexpr unsigned sm_nPreviewJobTag = 0xEE000000u;
    static constexpr unsigned sm_nObjectIdMask = 0x00FFFFFFu;

    CLightNodePreview(QWidget* parent, const QSize& size, int, IRenderManager& renderManager,
                      ICanvasHandler& canvasHandler, IGlobalData& globalData);
    ~CLightNodePreview() override;

    // Starts with a display-view transform (applied when both names are set).
    bool Startup(const std::string& display, const std::string& view);
    // Starts with a colour-space transform (applied when the name is set).
    bool Startup(const std::string& colourSpace);
    // Shows this node (null for none); renders it when the widget is visible.
    void RefreshFromSource(CLightNodeBase* node);
    void VisibilityChanged(bool visible);
    void ParentResized(const QSize& size);
    void SetActive(bool active);
    void ExposureChanged(float multiplier);
    void ColourChannelChanged(eChannels channel);
    void ViewSpaceChanged(const char* display, const char* view);
    void ColourSpaceChanged(const char* colourSpace);
    void UpdateColorSpaceTransform();
    // Asks for a render of the node at the preview's size; without a node shows black.
    void CreatePreview();
    // Whether the node's centre offset can be dragged: a super light that is not spherical.
    bool SupportsOffsetGUI() const;
    // Writes the offset under the point (widget pixels) into the node.
    void UpdateNodeCenterOffset(const QPoint& point);
    QSize sizeHint() const override;

    CLightNodeBase* GetNode() const { return m_pNode; }
    const QRect& GetPreviewRect() const { return m_rcPreview; }
    // The shown image; null before the first preview.
    const QPixmap* GetPreviewImage() const { return m_pPreviewImage.get(); }
    float GetExposure() const { return m_fExposure; }
    const std::string& GetColourSpace() const { return m_strColourSpace; }
    const std::string& GetDisplay() const { return m_strDisplay; }
    const std::string& GetView() const { return m_strView; }
    eChannels GetChannelView() const { return m_eChannel; }
    const int* GetChannelMask() const { return m_anChannelMask; }
    // Where the image's left edge lies in the widget.
    int PreviewLeft() const;

    void RenderComplete(CRenderJob* job) override;
    void RenderFailed(CRenderJob* job) override;
    void RenderSkipped(CRenderJob* job) override;

    static const CZarimCursor<unsigned int> sm_cCursors[1];

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool HasTransform() const;
    void ShowBlack();

    CLightNodeBase* m_pNode;
    QRect m_rcPreview;
    QSize m_sizePreferred;
    std::unique_ptr<QPixmap> m_pPreviewImage;
    QPixmap m_pixBackBuffer;
    float m_fExposure;
    std::string m_strColourSpace;
    std::string m_strDisplay;
    std::string m_strView;
    int m_anChannelMask[4];
    eChannels m_eChannel;
    double m_dPressX;
    double m_dPressY;
    bool m_bPressed;
    // The drag's undo step is open.
    bool m_bUndoOpen;
    IRenderManager& m_rRenderManager;
    ICanvasHandler& m_rCanvasHandler;
    IGlobalData& m_rGlobalData;
    CZarimCursorControl<unsigned int> m_cCursorControl;
};
