#pragma once

#include <QWidget>

class CSliderSet;
class ISliderSetHandler;
struct CSlider;

// The placement rows of a gradient: Rotation (degrees), Origin X and Y (the light's own 0 to 1
// coordinates) and Extent.
class CGradientDescSliders : public QWidget
{
public:
    CGradientDescSliders(QWidget* parent, const QPoint& position, ISliderSetHandler& handler);
    ~CGradientDescSliders() override;

    CGradientDescSliders(const CGradientDescSliders&) = delete;
    CGradientDescSliders& operator=(const CGradientDescSliders&) = delete;

    // Builds the four rows on this widget, inactive; false when the set cannot be created.
    bool Startup();

    // 0 before Startup.
    float GetRotation() const;
    float GetPosX() const;
    float GetPosY() const;
    float GetGradLength() const;
    // Program-set values: no callback, no undo step.
    void SetRotation(float degrees);
    void SetPosX(float value);
    void SetPosY(float value);
    void SetGradLength(float value);
    void SetActive(bool active);

    CSliderSet* m_pSliderSet;

private:
    float RowValue(unsigned row) const;
    void SetRow(unsigned row, float value);

    CSlider* m_pSliders;
    ISliderSetHandler& m_handler;
};
