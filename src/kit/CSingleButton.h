#pragma once

#include <QWidget>

class CSingleToggleButtonStrip;
struct CSingleToggleButtonStripItem;
class CZarimGridLayoutPadding;

// A picture button: a one-item sprite strip drawn from a normal and a hover image, with
// optional 10-pixel spacers on both sides. A click calls ButtonPressed(); it never shows a
// selected state.
class CSingleButton : public QWidget
{
    Q_OBJECT

public:
    // The images are resource paths of the same size; the tooltip may be null and is not copied.
    CSingleButton(QWidget* parent, const QPoint& position, const char* normalImage,
                  const char* hoverImage, const char* toolTip);
    ~CSingleButton() override;

    CSingleButton(const CSingleButton&) = delete;
    CSingleButton& operator=(const CSingleButton&) = delete;

    void SetActive(bool active);
    // Shows only background and ignores clicks, keeping the button's place.
    void HideButMaintainFootprint(bool hide);
    // Shows the left spacer, and the right one as well unless leftOnly is set.
    void ShowSidePadding(bool leftOnly);

public slots:
    void slotMasterEvent(int nItemEvent);

protected:
    virtual void ButtonPressed() = 0;

    CSingleToggleButtonStrip* m_pStrip;
    CSingleToggleButtonStripItem* m_pItem;
    CZarimGridLayoutPadding* m_pLeftPadding;
    CZarimGridLayoutPadding* m_pRightPadding;
};
