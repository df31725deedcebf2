#pragma once

#include "kit/CSingleToggleButtonStripItem.h"

#include <QWidget>

class CSingleToggleButtonStrip;

// The four interpolation buttons of the custom falloff editor: cosine, Bezier, linear and step.
// A click raises the button's signal; the setters only show a choice.
class CFalloffInterpolationStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr unsigned sm_nItemCount = 4;

    CFalloffInterpolationStrip(QWidget* parent, const QPoint& position);
    ~CFalloffInterpolationStrip() override;

    CFalloffInterpolationStrip(const CFalloffInterpolationStrip&) = delete;
    CFalloffInterpolationStrip& operator=(const CFalloffInterpolationStrip&) = delete;

    bool Startup();
    void SetToCosine();
    void SetToBezier();
    void SetToLinear();
    void SetToStep();
    void SetActive(bool active);
    // The button shown as chosen: 0 cosine, 1 Bezier, 2 linear, 3 step.
    int GetCurrentItem() const;
    const CSingleToggleButtonStripItem& GetItem(unsigned index) const { return m_aItems[index]; }

signals:
    void itemClickedCosine();
    void itemClickedBezier();
    void itemClickedLinear();
    void itemClickedStep();

public slots:
    void slotMasterEvent(const int nEvent);

private:
    void Select(int item);

    CSingleToggleButtonStrip* m_pStrip;
    CSingleToggleButtonStripItem m_aItems[sm_nItemCount];
};
