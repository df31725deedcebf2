#pragma once

#include <QWidget>

#include <memory>

class CSliderSet;
class ISliderSetHandler;
struct CSlider;

// The rows of the bulb content: Value (peak wattage, split track up to 10000), Bulb Width and
// Bulb Position, Opacity, as three slider sets that can be hidden one by one.
class CBulbSynthesisSliders : public QWidget
{
public:
    CBulbSynthesisSliders(QWidget* parent, const QPoint& position, ISliderSetHandler& handler);
    ~CBulbSynthesisSliders() override;

    CBulbSynthesisSliders(const CBulbSynthesisSliders&) = delete;
    CBulbSynthesisSliders& operator=(const CBulbSynthesisSliders&) = delete;

    // Builds the three sets, inactive; false when a set cannot be created.
    bool Startup();

    // 0 before Startup.
    float GetBulbWattage() const;
    float GetBulbLength() const;
    float GetBulbPosition() const;
    float GetBulbOpacity() const;
    // Places a value without any report.
    void SetBulbWattage(float value);
    void SetBulbLength(float value);
    void SetBulbPosition(float value);
    void SetBulbOpacity(float value);
    void ToggleBrightnessSlider(bool show);
    void ToggleBulbDetails(bool show);
    void ToggleOpacitySlider(bool show);
    void SetActive(bool active);

    // Null before Startup.
    CSliderSet* GetBrightnessSet() const { return m_pBrightnessSet; }
    CSliderSet* GetBulbSet() const { return m_pBulbSet; }
    CSliderSet* GetOpacitySet() const { return m_pOpacitySet; }

private:
    static float Value(const CSlider* slider);
    static void Set(CSliderSet* set, unsigned row, float value);

    CSliderSet* m_pBrightnessSet = nullptr;
    CSliderSet* m_pBulbSet = nullptr;
    CSliderSet* m_pOpacitySet = nullptr;
    std::unique_ptr<CSlider[]> m_pSliders;
    CSlider* m_pWattageSlider = nullptr;
    CSlider* m_pLengthSlider = nullptr;
    CSlider* m_pPositionSlider = nullptr;
    CSlider* m_pOpacitySlider = nullptr;
    ISliderSetHandler& m_rHandler;
};
