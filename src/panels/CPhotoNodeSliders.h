#pragma once

#include <QWidget>

class CSliderSet;
class ISliderSetHandler;
struct CSlider;

// The Value and Alpha rows of the image content.
class CPhotoNodeSliders : public QWidget
{
public:
    CPhotoNodeSliders(QWidget* parent, const QPoint& position, ISliderSetHandler& handler);
    ~CPhotoNodeSliders() override;

    CPhotoNodeSliders(const CPhotoNodeSliders&) = delete;
    CPhotoNodeSliders& operator=(const CPhotoNodeSliders&) = delete;

    // False when the set cannot be created.
    bool Startup();

    // 0 before Startup.
    float GetBulbWattage() const;
    float GetBulbOpacity() const;
    void SetBulbWattage(float value);
    void SetBulbOpacity(float value);
    void ToggleBrightnessOpacitySliders(bool show);
    void SetActive(bool active);

    CSliderSet* m_pSliderSet;

private:
    CSlider* m_pSliders;
    CSlider* m_pValueSlider;
    CSlider* m_pAlphaSlider;
    ISliderSetHandler& m_handler;
};
