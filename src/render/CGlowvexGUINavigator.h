#pragma once

class IGlowvexInternalComms;
class IGlowvexViewState;

// Turns render-view drags into a camera matrix: captures the renderer's camera when a drag
// begins, finds how far ahead the camera is focused and composes pan, dolly and orbit rotations
// about that focus point. Inputs are totals since the drag began; pan steps are pixels of the
// renderer's picture as it was at the press, whose lens and aspect measure them. A camera set
// between drags (frame all, another camera, a project, the host, undo, the light camera) is
// where the next drag starts.
class CGlowvexGUINavigator
{
public:
    CGlowvexGUINavigator(IGlowvexInternalComms& comms, IGlowvexViewState& viewState);
    virtual ~CGlowvexGUINavigator() = default;

    void start();
    // A drag pressed on the picture's pixel (x, y from the bottom row): a pan keeps the point of
    // the model under it under the pointer; over nothing it pans at the focus.
    void start(unsigned x, unsigned y);
    // A drag about the scene's origin, which the light camera looks at: an orbit keeps the
    // origin in the middle of the picture and as far away, a dolly comes nearer to it.
    void startAboutOrigin();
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
    float GetPanDepth() const { return m_fPanDepth; }

private:
    // The renderer's picture size at the press, while the camera is captured.
    bool CapturedImageSize(int& width, int& height) const;
    void takeCamera(const float* details);
    void takeLens(const float* details);
    // The drag's start from the current matrix, the focus searched when none was found.
    void begin();
    // How far ahead of the camera, along its view axis, the model is at the picture's pixel.
    bool depthAt(unsigned x, unsigned y, float& depth);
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
    // The depth whose points a pan keeps under the pointer.
    float m_fPanDepth = 0.0f;

    float m_fFocalLength = 0.0f;
    float m_fAperture = 0.0f;
    float m_fAspect = 0.0f;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    bool m_bCaptured = false;
};
