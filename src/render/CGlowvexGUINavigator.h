#pragma once

class IGlowvexInternalComms;
class IGlowvexViewState;

// Turns render-view drags into a camera matrix: captures the renderer's camera when a drag
// begins, finds how far ahead the camera is focused and composes pan, dolly and orbit rotations
// about that focus point. Inputs are totals since the drag began; pan steps are pixels of the
// renderer's picture as it was at the press, whose lens and aspect measure them.
class CGlowvexGUINavigator
{
public:
    CGlowvexGUINavigator(IGlowvexInternalComms& comms, IGlowvexViewState& viewState);
    virtual ~CGlowvexGUINavigator() = default;

    void start();
    void pan(float dx, float dy);
    // 250 pixels make half a turn.
    void rotateXY(float a, float b);
    void rotateZ(float c);
    void zoom(float z);
    void makeCameraMatrix();
    const float* GetCameraMatrix() const { return m_afCurrent; }
    void reset();
    void InvalidateCamera(bool full);
    void readCameraDetails();
    void setUpVector(int up);

    bool IsCaptured() const { return m_bCaptured; }
    float GetFocusDistance() const { return m_fFocus; }
    float GetRotationX() const { return m_fRotationX; }

private:
    // The renderer's picture size at the press, while the camera is captured.
    bool CapturedImageSize(int& width, int& height) const;
    void takeLens(const float* details);
    void readImageSize();
    void findFocusDist();
    void zeroInputs();
    void readUpVector();

    IGlowvexInternalComms& m_rComms;
    IGlowvexViewState& m_rViewState;

    float m_fPanX = 0.0f;
    float m_fPanY = 0.0f;
    float m_fZoom = 0.0f;
    float m_fRotationX = 0.0f;
    float m_fRotationY = 0.0f;
    float m_fRotationZ = 0.0f;

    float m_afCurrent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_afStart[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_afReset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_afUp[3] = {0.0f, 1.0f, 0.0f};

    float m_fSavedFocus = 0.0f;
    float m_fStartFocus = 0.0f;
    float m_fFocus = 0.0f;
    bool m_bFocusFound = false;

    float m_fFocalLength = 0.0f;
    float m_fAperture = 0.0f;
    float m_fAspect = 0.0f;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    bool m_bCaptured = false;
};
