#pragma once

#include <QPoint>
#include <QWidget>

#include <string>

class CMultiToggleButtonStrip;
struct CMultiToggleButtonStripItem;
class CStaticImage;

// The sprite-drawn check box: an optional label image and, right of it, one on/off toggle. A
// click flips the tick and raises itemBoxClicked() with the new state already in place.
class CCheckBox : public QWidget
{
    Q_OBJECT

public:
    // Paths are copied; the tooltip is not and must outlive the box. Points give the toggle's
    // corner and size inside its strip, and the sprite-sheet corners of its on, hover-off and
    // hover-on looks.
    CCheckBox(QWidget* parent, const QPoint& position, const char* labelImage,
              const char* normalImage, const char* selectedImage, const QPoint& itemPosition,
              const QPoint& itemSize, const QPoint& onSprite, const QPoint& hoverSprite,
              const QPoint& hoverOnSprite, const char* toolTip);
    // The kit's small 20 x 20 box.
    CCheckBox(QWidget* parent, const QPoint& position, const char* labelImage,
              const char* toolTip);
    ~CCheckBox() override;

    CCheckBox(const CCheckBox&) = delete;
    CCheckBox& operator=(const CCheckBox&) = delete;

    bool Startup(bool bChecked);
    // The following are for a started box only.
    bool IsChecked() const;
    // Raises no signal.
    void SetChecked(bool checked);
    void SetLocked(bool locked);
    void SetActive(bool active);

    std::string m_strLabelImage;
    std::string m_strNormalImage;
    std::string m_strSelectedImage;
    const char* m_pszToolTip;
    CStaticImage* m_pLabelImage;
    QPoint m_ptItemPos;
    QPoint m_ptItemSize;
    QPoint m_ptOnSprite;
    QPoint m_ptHoverSprite;
    QPoint m_ptHoverOnSprite;
    CMultiToggleButtonStrip* m_pStrip;
    CMultiToggleButtonStripItem* m_pItem;

signals:
    void itemBoxClicked();

public slots:
    void slotMasterEvent(int nEvent);
};
