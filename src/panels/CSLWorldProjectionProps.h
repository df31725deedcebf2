#pragma once

#include <QWidget>

#include <memory>

class CSliderSet;
class ISliderSetHandler;
struct CSlider;

// Position, size, rotation and dolly rows of a light with the 3D projection. Angles are shown
// in degrees and kept by the node in radians; sizes are the node scale times 100. The panel
// reports every change to its handler and never writes into a node itself.
class CSLWorldProjectionProps : public QWidget
{
public:
    CSLWorldProjectionProps(ISliderSetHandler& handler, QWidget* propertiesPanel);
    ~CSLWorldProjectionProps() override;

    CSLWorldProjectionProps(const CSLWorldProjectionProps&) = delete;
    CSLWorldProjectionProps& operator=(const CSLWorldProjectionProps&) = delete;

    // Builds the rows and leaves the panel hidden and inactive; false when it cannot.
    virtual bool Startup();

    // Node values; 0 before Startup (GetDAScaler 1).
    float GetLatitude() const;
    float GetLongtitude() const;
    float GetWidth() const;
    float GetHeight() const;
    float GetRotation() const;
    float GetDolly() const;
    float GetDAScaler() const;

    // Show node values without reporting a change.
    void SetLocation(float longitude, float secondAngle);
    void SetSize(float width, float height);
    void SetOrientation(float angle);
    void SetDolly(float dolly);
    void SetDAScaler(float scaler);

    // The main rows only.
    void SetActive(bool active);
    // Shows and activates, or deactivates and hides, the two dolly rows.
    void ShowAreaLightSettings(bool show);
    void EnableBasicRotations(bool enable);

    // Null before Startup; the spherical panel has no dolly sets.
    CSliderSet* GetMainSet() const { return m_pMainSet; }
    CSliderSet* GetDollySet() const { return m_pDollySet; }
    CSliderSet* GetSmartDollySet() const { return m_pSmartDollySet; }

protected:
    // A slider set over count rows at the panel's standard place.
    CSliderSet* CreateSet(CSlider* rows, unsigned count);
    // The panel grey, hidden.
    void FinishStartup();
    void SetRow(CSliderSet* set, unsigned row, float value);

    ISliderSetHandler& m_handler;
    QWidget* m_pPropertiesPanel;
    std::unique_ptr<CSlider[]> m_pRows;
    CSliderSet* m_pMainSet = nullptr;
    CSliderSet* m_pDollySet = nullptr;
    CSliderSet* m_pSmartDollySet = nullptr;
    CSlider* m_pLatitude = nullptr;
    CSlider* m_pLongitude = nullptr;
    CSlider* m_pWidth = nullptr;
    CSlider* m_pHeight = nullptr;
    CSlider* m_pRotation = nullptr;
    CSlider* m_pDolly = nullptr;
    CSlider* m_pSmartDolly = nullptr;
};
