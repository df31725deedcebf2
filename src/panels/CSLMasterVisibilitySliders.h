#pragma once

#include <QWidget>

#include <memory>

struct CSlider;
class CSliderSet;
class ISliderSetHandler;

// The "Brightness" and "Opacity" rows at the top of the light properties panel: how strongly and
// how opaquely the whole node is composited. Brightness is shown in percent (100 is a multiplier
// of 1); its split track reaches 2000 and typed values reach 100000000. Changes go to the
// slider handler; the values are set by the panel without any report.
class CSLMasterVisibilitySliders : public QWidget
{
    Q_OBJECT

public:
    explicit CSLMasterVisibilitySliders(ISliderSetHandler& handler);
    ~CSLMasterVisibilitySliders() override;

    // Builds the rows, inactive and hidden; false when the slider set cannot be created.
    bool Startup();
    // The node's multipliers; 0 before Startup.
    float GetMasterValue() const;
    float GetMasterAlpha() const;
    void SetMasterValue(float value);
    void SetMasterAlpha(float alpha);
    void SetActive(bool active);
    void ShowPropertyPanel();
    void HidePropertyPanel();

    CSliderSet* GetSliderSet() const { return m_pSliderSet; }

private:
    CSliderSet* m_pSliderSet = nullptr;
    CSlider* m_pBrightness = nullptr;
    CSlider* m_pOpacity = nullptr;
    ISliderSetHandler& m_rHandler;
    std::unique_ptr<CSlider[]> m_pSliders;
};
