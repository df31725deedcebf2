#pragma once

#include <QWidget>

#include <memory>

class CSliderSet;
class ISliderSetHandler;
struct CSlider;

// A widget holding exactly one slider row with its edit box on the left. It owns its row; every
// callback of the row goes to the handler unchanged.
class CSingleSlider : public QWidget
{
    Q_OBJECT

public:
    CSingleSlider(QWidget* parent, ISliderSetHandler& handler);
    ~CSingleSlider() override;

    CSingleSlider(const CSingleSlider&) = delete;
    CSingleSlider& operator=(const CSingleSlider&) = delete;

    // Builds the row, inactive; the texts are not copied and must outlive the widget.
    bool Startup(float min, float max, float value, bool split, float upper, int decimals,
                 float step, bool propertyChangeFlag, const char* toolTip, const char* label);
    // 0 before Startup.
    float GetValue() const;
    // Places the value, clamped into the track's range, without any callback.
    void SetValue(float value);
    void SetActive(bool active);

    CSliderSet* m_pSliderSet;
    std::unique_ptr<CSlider> m_pSliders;
    ISliderSetHandler* m_pHandler;
};
