#pragma once

#include <QWidget>

class CSliderSet;
class ISliderSetHandler;
struct CSlider;

// The Elevation (degrees), Turbidity and Albedo rows of the sky content.
class CSkyNodeSliders : public QWidget
{
public:
    CSkyNodeSliders(QWidget* parent, const QPoint& position, ISliderSetHandler& handler);
    ~CSkyNodeSliders() override;

    CSkyNodeSliders(const CSkyNodeSliders&) = delete;
    CSkyNodeSliders& operator=(const CSkyNodeSliders&) = delete;

    // False when the set cannot be created.
    bool Startup();

    // 0 before Startup.
    float GetSolarElevation() const;
    float GetTurbidity() const;
    float GetAlbedo() const;
    void SetSolarElevation(float degrees);
    void SetTurbidity(float value);
    void SetAlbedo(float value);
    void SetActive(bool active);

    CSliderSet* m_pSliderSet;

private:
    float Value(unsigned row) const;
    void Set(unsigned row, float value);

    CSlider* m_pSliders;
    CSlider* m_pElevationSlider;
    CSlider* m_pTurbiditySlider;
    CSlider* m_pAlbedoSlider;
    ISliderSetHandler& m_handler;
};
