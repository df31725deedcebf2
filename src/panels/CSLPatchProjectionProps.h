#pragma once

#include <QWidget>

#include <memory>

class CSliderSet;
class ISliderSetHandler;
struct CSlider;

// Position and size rows of a light with the planar projection; sizes are the node scale
// times 10.
class CSLPatchProjectionProps : public QWidget
{
public:
    explicit CSLPatchProjectionProps(ISliderSetHandler& handler);
    ~CSLPatchProjectionProps() override;

    CSLPatchProjectionProps(const CSLPatchProjectionProps&) = delete;
    CSLPatchProjectionProps& operator=(const CSLPatchProjectionProps&) = delete;

    // Builds the rows and leaves the panel hidden and inactive; false when it cannot.
    bool Startup();

    // Node values; 0 before Startup.
    float GetLatitude() const;
    float GetLongtitude() const;
    float GetWidth() const;
    float GetHeight() const;

    // Show node values without reporting a change.
    void SetLocation(float longitude, float secondAngle);
    void SetSize(float width, float height);

    void SetActive(bool active);

    // Null before Startup.
    CSliderSet* GetSliderSet() const { return m_pSet; }

private:
    void SetRow(unsigned row, float value);

    ISliderSetHandler& m_handler;
    std::unique_ptr<CSlider[]> m_pRows;
    CSliderSet* m_pSet = nullptr;
    CSlider* m_pLatitude = nullptr;
    CSlider* m_pLongitude = nullptr;
    CSlider* m_pWidth = nullptr;
    CSlider* m_pHeight = nullptr;
};
