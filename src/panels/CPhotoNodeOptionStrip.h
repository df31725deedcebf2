#pragma once

#include <QWidget>

class QCheckBox;

// The four options of an image light: "Half", "Flip", "Unpremultiply" and "Invert Alpha". A
// click on a box announces it; the Set calls are program-set and announce nothing.
class CPhotoNodeOptionStrip : public QWidget
{
    Q_OBJECT

public:
    CPhotoNodeOptionStrip(QWidget* parent, const QPoint& position);

    bool Startup();

    bool IsHalfSelected() const;
    bool IsFlipSelected() const;
    bool SrcNeedsUnpremultiplying() const;
    bool IsAlphaInverted() const;
    void SetHalfSelected(bool selected);
    void SetFlipSelected(bool selected);
    void SetSrcNeedsUnpremultiplying(bool selected);
    void SetSrcInvertAlpha(bool selected);
    void SetActive(bool active);

    QCheckBox* GetHalfBox() const { return m_pHalf; }
    QCheckBox* GetFlipBox() const { return m_pFlip; }
    QCheckBox* GetUnpremultiplyBox() const { return m_pUnpremultiply; }
    QCheckBox* GetInvertAlphaBox() const { return m_pInvertAlpha; }

signals:
    void itemHalfSelected();
    void itemFlipSelected();
    void itemSetSrcNeedsUnpremultiplying();
    void itemSetInvertAlpha();

public slots:
    void slotHalfChanged(bool bChecked);
    void slotFlipChanged(bool bChecked);
    void slotSetSrcNeedsUnpremultiplying(bool bChecked);
    void slotSetInvertAlpha(bool bChecked);

private:
    QCheckBox* m_pHalf = nullptr;
    QCheckBox* m_pFlip = nullptr;
    QCheckBox* m_pUnpremultiply = nullptr;
    QCheckBox* m_pInvertAlpha = nullptr;
};
