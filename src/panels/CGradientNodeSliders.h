#pragma once

#include <QWidget>

class CGradientDescSliders;
class CSliderSet;
class ISliderSetHandler;
struct CSlider;

// The brightness row of the gradient content above its placement rows.
class CGradientNodeSliders : public QWidget
{
public:
    CGradientNodeSliders(QWidget* parent, const QPoint& position, ISliderSetHandler& handler);
    ~CGradientNodeSliders() override;

    CGradientNodeSliders(const CGradientNodeSliders&) = delete;
    CGradientNodeSliders& operator=(const CGradientNodeSliders&) = delete;

    // Builds the Value row and the placement rows, inactive; false when either cannot be made.
    bool Startup();

    // 0 before Startup.
    float GetBulbWattage() const;
    void SetBulbWattage(float value);
    float GetRotation() const;
    float GetPosX() const;
    float GetPosY() const;
    float GetGradLength() const;
    void SetRotation(float degrees);
    void SetPosX(float value);
    void SetPosY(float value);
    void SetGradLength(float value);
    void Update();
    void ToggleBrightnessOpacitySliders(bool show);
    void SetActive(bool active);

    CGradientDescSliders* GetDescSliders() const { return m_pDescSliders; }

    CSliderSet* m_pSliderSet;

private:
    CSlider* m_pSliders;
    CGradientDescSliders* m_pDescSliders;
    ISliderSetHandler& m_handler;
};
