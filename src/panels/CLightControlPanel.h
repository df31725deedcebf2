#pragma once

#include <QWidget>

#include <array>

class CDragButton;
class INodeGeometryChange;

// The "Light Controls" dock's row of six drag buttons: scale with fixed aspect, scale width,
// scale height, rotate, brightness and smart dolly of the current light, each drag step handed
// to the controller at once and the release ending the edit.
class CLightControlPanel : public QWidget
{
    Q_OBJECT

public:
    // The buttons in row order; also the kinds of Scale.
    enum eButtons
    {
        eB_ScaleAspectLocked = 0,
        eB_ScaleWidth = 1,
        eB_ScaleHeight = 2,
        eB_Rotate = 3,
        eB_Luminosity = 4,
        eB_SmartDolly = 5,
        eB_Count = 6
    };

    CLightControlPanel(QWidget* parent, INodeGeometryChange& geometry);

    bool Startup();
    // Enables the buttons by the first flag; smart dolly needs the second, rotate a non-planar
    // light.
    void SetActive(bool active, bool smartDollyAllowed, bool planar);
    void SetInactive();
    // The image becomes the button's icon at its own size; the button is 1.2 times that size,
    // narrowing to the image's width where the row has less room.
    static bool SetIcon(CDragButton& button, const char* path);
    // The steps go to the controller call of the button kind; other kinds do nothing.
    void Scale(int steps, int kind);
    // Null before Startup.
    CDragButton* GetButton(eButtons button) const;

public slots:
    void slotScaleAspectLockedStep(int nSteps);
    void slotScaleWidthStep(int nSteps);
    void slotScaleHeightStep(int nSteps);
    void slotRotateStep(int nSteps);
    void slotLuminosityStep(int nSteps);
    void slotSmartDollyStep(int nSteps);
    void slotChangesComplete();

private:
    INodeGeometryChange& m_rGeometry;
    std::array<CDragButton*, eB_Count> m_apButtons;
};
